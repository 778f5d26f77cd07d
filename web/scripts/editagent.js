// The agent edit form: login fields follow the login type, personal data rows can be added, and
// the whole form is posted as one XML form.
(function () {
  var form = document.getElementById("agentForm");
  var table = document.getElementById("personalData");
  var next = parseInt(form.dataset.maxId, 10) || 0;
  var add = people.rowTable(table, document.getElementById("personalDataRow"), next);
  document.getElementById("addPersonalData").addEventListener("click", add);
  var userType = document.getElementById("UserType");
  function showLoginFields() {
    form.querySelector(".usertype-0").hidden = userType.value !== "0";
    form.querySelector(".usertype-1").hidden = userType.value !== "1";
  }
  userType.addEventListener("change", showLoginFields);
  showLoginFields();

  function chosen(prefix) {
    var box = form.querySelector("input[name='" + prefix + "AgentOrGroup']:checked");
    return box ? box.value : "Agent";
  }
  form.addEventListener("submit", function (event) {
    event.preventDefault();
    var f = people.field;
    var value = function (id) { return document.getElementById(id).value; };
    var groups = [];
    form.querySelectorAll("input.group:checked").forEach(function (box) { groups.push(box.value); });
    var numbers = [];
    var rows = "";
    table.querySelectorAll("tbody tr").forEach(function (row) {
      var n = row.dataset.n;
      numbers.push(n);
      rows += f("PersonalDataType" + n, row.querySelector("select").value) +
          f("PersonalData" + n, row.querySelector("input.value").value);
    });
    var xml = f("Action", "update") + f("AgentID", form.dataset.id) +
        f("Enabled", document.getElementById("Enabled").checked ? "1" : "0") +
        f("FirstName", value("FirstName")) + f("Username", value("Username")) +
        f("UserType", userType.value) + f("Domain", value("Domain")) +
        f("Password", value("Password")) +
        f("AgentOrGroup", chosen("")) + f("Agent", value("Agent")) + f("Group", value("Group")) +
        f("AppAgentOrGroup", chosen("App")) + f("AgentApp", value("AgentApp")) +
        f("GroupApp", value("GroupApp")) +
        f("GroupIDCollection", groups.join(",")) +
        f("PersonalDataMaxID", form.dataset.maxId || "0") +
        f("PersonalDataIDCollection", numbers.join(",")) + rows +
        f("DefaultEmail", value("DefaultEmail")) +
        f("RequireGetOldest", document.getElementById("RequireGetOldest").checked ? "1" : "0");
    people.post("editagent.orv", "", xml, people.statusOf(form), function () {
      orv.reloadWith("Saved.", "agents.orv");
    });
  });
})();
