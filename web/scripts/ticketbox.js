// The ticket-box form: rows of personal data and automatic actions get numbered field names,
// and the id lists the page reads (personal data, custom fields, actions, agents) are built
// from the rows and boxes present when the form is posted.
(function () {
  "use strict";

  function init() {
    var form = document.querySelector("form.ticketbox-form");
    if (!form) return;
    var next = { pd: Number(form.dataset.pdmax) || 0, aa: Number(form.dataset.aamax) || 0 };

    function addRow(kind, templateClass, tableClass) {
      var n = next[kind]++;
      var row = form.querySelector("template." + templateClass).content.firstElementChild.cloneNode(true);
      row.dataset.n = n;
      row.querySelectorAll("[data-name]").forEach(function (c) { c.name = c.dataset.name + n; });
      form.querySelector("table." + tableClass + " tbody").appendChild(row);
    }
    form.querySelector(".add-personal-data").addEventListener("click", function () {
      addRow("pd", "personal-data-row", "personal-data");
    });
    form.querySelector(".add-auto-action").addEventListener("click", function () {
      addRow("aa", "auto-action-row", "auto-actions");
    });
    form.addEventListener("click", function (event) {
      if (event.target.classList.contains("remove-row")) event.target.closest("tr").remove();
    });

    function ids(selector, attribute) {
      return Array.prototype.map.call(form.querySelectorAll(selector), function (node) {
        return attribute ? node.dataset[attribute] : node.value;
      }).join(",");
    }

    form.addEventListener("submit", function (event) {
      event.preventDefault();
      var extra = {
        ID: form.dataset.id,
        PersonalDataMaxID: String(next.pd),
        PersonalDataIDCollection: ids("table.personal-data tbody tr", "n"),
        TFCollection: ids("input.tf-use:checked"),
        AutoActionMaxID: String(next.aa),
        AACollection: ids("table.auto-actions tbody tr", "n"),
        AgentIDCollection: ids("input.agent:checked")
      };
      var existing = form.querySelector("input.reply-existing");
      if (existing && !existing.checked) extra.ReplyToExistingTickets = "0";
      // The saving agent's own menu shows the box at once when his view of it changed.
      window.orv.postForm(form, extra, {
        done: function (answer) {
          var refresh = answer.getElementsByTagName("RefreshLeftPane")[0];
          if (refresh && refresh.getAttribute("Value") === "1") {
            try {
              if (window.top.orvFrame) window.top.orvFrame.refreshCounts();
            } catch (ignored) { /* not inside the application frame */ }
          }
          window.orv.reloadWith("Saved.", form.dataset.next);
        }
      });
    });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
