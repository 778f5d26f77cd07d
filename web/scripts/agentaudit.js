// The agent audit report's form: the chosen agent and action go as the id lists the report
// reads.
(function () {
  "use strict";
  // Action choices past "Released Message" are numbered differently in the log.
  var logIds = { "13": "20", "14": "21", "15": "22" };
  var form = document.getElementById("tabularForm");
  if (!form) return;
  function hidden(name, value) {
    var field = form.elements[name];
    if (!field) {
      field = document.createElement("input");
      field.type = "hidden";
      field.name = name;
      form.appendChild(field);
    }
    field.value = value;
  }
  form.addEventListener("submit", function () {
    var agent = form.elements.AGENT, action = form.elements.ACTION_FILTER;
    hidden("AgentIDCollection", agent ? agent.value : "-1");
    hidden("ActionIDCollection", action ? (logIds[action.value] || action.value) : "0");
    if (!form.elements.type) hidden("type", "0");
  });
})();
