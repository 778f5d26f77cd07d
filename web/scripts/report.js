// Report pages: turns the chosen date range into the START_DATE and END_DATE the page reads,
// submits the form when a field asks for it, and starts the CSV download and the print view.
(function () {
  "use strict";

  function day(y, m, d) { return new Date(y, m, d); }

  // First and last day of date-range preset `preset` (0-13, in the order of the form's
  // choices) seen from `today`. Weeks run Sunday to Saturday.
  function range(preset, today) {
    var y = today.getFullYear(), m = today.getMonth(), d = today.getDate(), w = today.getDay();
    var q = Math.floor(m / 3) * 3;
    var t = day(y, m, d);
    switch (preset) {
      case 0: return [day(y, m, d - 29), t];
      case 1: return [day(y, m, d - 13), t];
      case 2: return [day(y, m, d - 6), t];
      case 3: return [t, t];
      case 4: return [day(y, m, d - 1), day(y, m, d - 1)];
      case 5: return [day(y, m, d - w), day(y, m, d - w + 6)];
      case 6: return [day(y, m, d - w - 7), day(y, m, d - w - 1)];
      case 7: return [day(y, m, 1), day(y, m + 1, 0)];
      case 8: return [day(y, m - 1, 1), day(y, m, 0)];
      case 9: return [day(y, q, 1), day(y, q + 3, 0)];
      case 10: return [day(y, q - 3, 1), day(y, q, 0)];
      case 11: return [day(y, 0, 1), day(y, 11, 31)];
      case 12: return [day(y - 1, 0, 1), day(y - 1, 11, 31)];
      default: {
        // All dates: early and late enough for every stored row.
        var first = new Date(1900, 0, 1), last = new Date(9999, 11, 31);
        return [first, last];
      }
    }
  }

  // "month,day,year", the form the pages parse.
  function dateParam(date) {
    return (date.getMonth() + 1) + "," + date.getDate() + "," + date.getFullYear();
  }

  function fillDates(form) {
    var preset = form.elements.DATE_RANGE_SEL;
    if (!preset) return;
    var r = range(parseInt(preset.value, 10) || 0, new Date());
    form.elements.START_DATE.value = dateParam(r[0]);
    form.elements.END_DATE.value = dateParam(r[1]);
  }

  // A picker of several objects travels as one comma list in its hidden field; without a
  // choice the first one (every object, where offered) is taken.
  function collectChoices(form) {
    Array.prototype.forEach.call(form.querySelectorAll("select[data-collect]"), function (select) {
      var chosen = Array.prototype.filter.call(select.options, function (o) { return o.selected; });
      if (!chosen.length && select.options.length) chosen = [select.options[0]];
      form.elements[select.getAttribute("data-collect")].value =
        chosen.map(function (o) { return o.value; }).join(",");
    });
  }

  function init() {
    var form = document.getElementById("tabularForm");
    if (!form) return;
    form.addEventListener("submit", function () {
      fillDates(form);
      collectChoices(form);
    });
    Array.prototype.forEach.call(form.querySelectorAll("[data-submit-on-change]"), function (el) {
      el.addEventListener("change", function () { form.requestSubmit(); });
    });
    var download = document.getElementById("downloadReport");
    if (download) {
      download.addEventListener("click", function () {
        var action = document.createElement("input");
        action.type = "hidden";
        action.name = "Action";
        action.value = "download";
        form.appendChild(action);
        form.requestSubmit();
        form.removeChild(action);
      });
    }
    var print = document.getElementById("printReport");
    if (print) {
      print.addEventListener("click", function () {
        window.open("printreport.orv", "printreport", "width=900,height=700");
      });
    }
  }

  window.orvReport = { range: range, dateParam: dateParam };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
