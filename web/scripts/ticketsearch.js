// The ticket search form: filled again from the address when it is opened to refine a search,
// and on submit the chosen dates travel as month,day,year as the search reads them.
(function () {
  "use strict";

  function toSearchDate(iso) {
    var parts = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso || "");
    return parts ? Number(parts[2]) + "," + Number(parts[3]) + "," + parts[1] : "";
  }

  function fromSearchDate(text) {
    var parts = /^(\d{1,2}),(\d{1,2}),(\d{4})$/.exec(text || "");
    if (!parts) return "";
    var pad = function (n) { return (n.length < 2 ? "0" : "") + n; };
    return parts[3] + "-" + pad(parts[1]) + "-" + pad(parts[2]);
  }

  document.addEventListener("DOMContentLoaded", function () {
    var form = document.getElementById("searchForm");
    if (!form) return;
    var given = new URLSearchParams(location.search);
    given.forEach(function (value, name) {
      var field = form.elements[name];
      if (field && field.type === "checkbox") field.checked = value === "1";
      else if (field && field.type !== "hidden") field.value = value;
      var date = form.querySelector('input[data-name="' + name + '"]');
      if (date) date.value = fromSearchDate(value);
    });

    form.addEventListener("submit", function (event) {
      var missing = false;
      form.querySelectorAll("input[type=date]").forEach(function (input) {
        var hidden = form.querySelector('input[type=hidden][name="' + input.dataset.name + '"]');
        if (!hidden) {
          hidden = document.createElement("input");
          hidden.type = "hidden";
          hidden.name = input.dataset.name;
          form.appendChild(hidden);
        }
        hidden.value = toSearchDate(input.value);
        hidden.disabled = !hidden.value;
      });
      ["CREATE", "OPEN", "EMAIL"].forEach(function (kind) {
        var use = form.elements[{ CREATE: "USE_CREATED_DATE", OPEN: "USE_OPENED_DATE", EMAIL: "USE_EMAIL_DATE" }[kind]];
        if (!use.checked) return;
        var start = form.querySelector('input[data-name="' + kind + '_START_DATE"]').value;
        var end = form.querySelector('input[data-name="' + kind + '_END_DATE"]').value;
        if (!start || !end) missing = true;
      });
      if (missing) {
        event.preventDefault();
        alert("Give both dates of each date range that is ticked.");
      }
    });
  });
})();
