// Alert pages: the ticked rows of a list travel as one comma list in the hidden field named by
// the form's data-selection; the links in an alert body open the ticket history or a report.
(function () {
  "use strict";

  function syncSelection(form) {
    var field = form.querySelector("input[name='" + form.dataset.selection + "']");
    var ids = [];
    form.querySelectorAll("input.select-row:checked").forEach(function (box) { ids.push(box.value); });
    field.value = ids.join(",");
  }

  function init() {
    document.querySelectorAll("form[data-selection]").forEach(function (form) {
      form.addEventListener("change", function () { syncSelection(form); });
      syncSelection(form);
    });
  }

  window.ViewTicketHistory = function (ticketId) {
    location.href = "ticketactions.orv?ID=" + encodeURIComponent(ticketId);
  };
  window.ViewReportDetails = function (resultId) {
    location.href = "viewreportdetails.orv?ID=" + encodeURIComponent(resultId);
  };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
