// The address ranges of an agent or group: rows can be added and removed; all are posted at once.
(function () {
  var form = document.getElementById("rangeForm");
  var table = document.getElementById("ranges");
  var add = people.rowTable(table, document.getElementById("rangeRow"),
                            parseInt(form.dataset.maxId, 10) || 0);
  document.getElementById("addRange").addEventListener("click", add);
  form.addEventListener("submit", function (event) {
    event.preventDefault();
    var f = people.field;
    var numbers = [];
    var rows = "";
    table.querySelectorAll("tbody tr").forEach(function (row) {
      var n = row.dataset.n;
      numbers.push(n);
      rows += f("LowerRange" + n, row.querySelector("input.lower").value.trim()) +
          f("UpperRange" + n, row.querySelector("input.upper").value.trim());
    });
    var xml = f("action", "update") + f("Type", form.dataset.type) +
        f("ID", form.dataset.id) + f("MaxID", form.dataset.maxId || "0") +
        f("IDCollection", numbers.join(",")) + rows;
    people.post("ipranges.orv", "", xml, people.statusOf(form), function () {
      orv.reloadWith("Saved.");
    });
  });
})();
