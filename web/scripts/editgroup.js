// The group edit form, posted as one XML form with the chosen members.
(function () {
  var form = document.getElementById("groupForm");
  form.addEventListener("submit", function (event) {
    event.preventDefault();
    var id = form.dataset.id;
    var members = [];
    form.querySelectorAll("input.member:checked").forEach(function (box) { members.push(box.value); });
    var f = people.field;
    var xml = f("Action", id === "0" ? "insert" : "update") +
        f("GroupName", document.getElementById("GroupName").value) +
        f("AgentIDCollection", members.join(",")) +
        f("AssignToTicketBoxId", document.getElementById("AssignToTicketBoxId").value || "0") +
        f("isEscGroup", document.getElementById("isEscGroup").checked ? "1" : "0") +
        f("useEscTicketBox", document.getElementById("useEscTicketBox").checked ? "1" : "0");
    people.post("editgroup.orv", "ID=" + id, xml, people.statusOf(form), function () {
      orv.reloadWith("Saved.", "groups.orv");
    });
  });
})();
