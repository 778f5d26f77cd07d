// The scheduled-report pages: the schedule form shows the target fields its report type reads
// and posts itself as an XML form; the lists delete a chosen schedule or chosen results.
(function () {
  "use strict";

  var field = orv.field;

  function post(url, xml, status, done) {
    return orv.post(url, xml, { status: status, done: done, quiet: true });
  }

  // The target fields and switches each report type reads (type -> object -> field names).
  function fieldsFor(type, object) {
    var kinds = { 1: "TbTargetID", 2: "AgentsTargetID", 3: "TcTargetID", 4: "RrTargetID", 5: "MsTargetID" };
    var f = [];
    if (type === 1) { if (kinds[object]) f.push(kinds[object]); }
    else if (type === 2 || type === 6 || type === 7) { if (object >= 1 && object <= 3) f.push(kinds[object]); f.push("Flag1"); }
    else if (type === 3) { if (object >= 1 && object <= 3) f.push(kinds[object]); }
    else if (type === 4) { f.push("TsTargetID", "Flag1"); if (object === 3 || object === 6) f.push("Flag2"); }
    else if (type === 5) { if (object === 7) f.push("SrTargetID"); f.push("Flag1", "Flag2"); }
    else if (type === 8) f.push("TbTargetID");
    else if (type === 10) f.push("TbTargetID", "Flag1");
    return f;
  }

  // What the two switches include, as the report's own page words them: type -> [Flag1, Flag2],
  // or by object where the words depend on it.
  var switchLabels = {
    2: ["Include Auto Responses"],
    4: { 1: ["Include TicketBoxes with 0 Tickets"],
         2: ["Include Agents with 0 Tickets"],
         3: ["Include Ticket Categories with 0 Tickets", "Include the Unassigned Ticket Category"] },
    5: { 7: ["Include Unused Responses", "Include Auto Replies"],
         8: ["Include Categories with 0 Responses", "Include Uncategorized Responses"],
         9: ["Include Authors with 0 Responses", "Include Responses from Unknown Author"] },
    6: ["Include Auto Responses"],
    7: ["Include Auto Responses"],
    10: ["Include TicketBoxes with 0 Tickets"]
  };

  function labelsFor(type, object) {
    var labels = switchLabels[type] || [];
    return Array.isArray(labels) ? labels : labels[object] || [];
  }

  function initForm(form) {
    var report = form.querySelector("#ReportID");
    var freq = form.querySelector("#RunFreq");
    var runOn = form.querySelector("#RunOn");
    var status = document.getElementById("scheduleStatus");

    function showTargets() {
      var option = report.options[report.selectedIndex];
      var wanted = option ? fieldsFor(+option.dataset.type, +option.dataset.object) : [];
      var labels = option ? labelsFor(+option.dataset.type, +option.dataset.object) : [];
      form.querySelectorAll("tr.target").forEach(function (row) {
        row.hidden = wanted.indexOf(row.dataset.field) < 0;
        var flag = /^Flag([12])$/.exec(row.dataset.field);
        if (flag && labels[flag[1] - 1]) row.querySelector("label").textContent = labels[flag[1] - 1];
      });
    }

    function showWhen() {
      var f = +freq.value;
      document.getElementById("weekdays").hidden = f !== 0;
      document.getElementById("runOn").hidden = f === 0;
      var current = runOn.options.length ? runOn.value : runOn.dataset.value;
      var names = f === 1 ? ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]
                          : ["First day", "Last day"];
      runOn.innerHTML = "";
      names.forEach(function (name, i) { runOn.add(new Option(name, i, false, String(i) === String(current))); });
    }

    // A new schedule opened from a report page starts on that report.
    var wanted = new URLSearchParams(location.search);
    if (!+form.dataset.id && wanted.has("ReportTypeID")) {
      Array.prototype.forEach.call(report.options, function (option) {
        if (option.dataset.type === wanted.get("ReportTypeID") &&
            option.dataset.object === wanted.get("ReportObjectID")) option.selected = true;
      });
    }

    report.addEventListener("change", showTargets);
    freq.addEventListener("change", showWhen);
    showTargets();
    showWhen();

    form.addEventListener("submit", function (event) {
      event.preventDefault();
      var id = +form.dataset.id;
      var xml = field("Action", id ? "update" : "insert") + field("ID", id);
      form.querySelectorAll("input[name], select[name]").forEach(function (input) {
        if (input.closest("tr") && input.closest("tr").hidden) return;
        var value = input.type === "checkbox" ? (input.checked ? 1 : 0) : input.value;
        xml += field(input.name, value);
      });
      post("schedulereport.orv", xml, status, function () {
        orv.reloadWith("Saved.", form.dataset.next);
      });
    });
  }

  function init() {
    var form = document.getElementById("scheduleForm");
    if (form) initForm(form);
    var status = document.getElementById("scheduleStatus");
    var del = document.getElementById("deleteSchedule");
    if (del) del.addEventListener("click", function () {
      var chosen = document.querySelector("input[name=selectId]:checked");
      if (!chosen || !orv.ask("Delete this schedule and its stored results?", del)) return;
      post(location.pathname.replace(/^.*\//, ""),
           field("Action", "delete") + field("selectId", chosen.value), status,
           function () { orv.reloadWith("Deleted."); });
    });
    var delResults = document.getElementById("deleteResults");
    if (delResults) delResults.addEventListener("click", function () {
      var ids = Array.prototype.map.call(document.querySelectorAll("input[name=SELECTID]:checked"),
                                         function (c) { return c.value; });
      if (!ids.length || !orv.ask("Delete the chosen results?", delResults)) return;
      post("viewresults.orv", field("SELECTID", ids.join(",")), status, function () {
        orv.reloadWith("Deleted.");
      });
    });
  }

  document.addEventListener("DOMContentLoaded", init);
})();
