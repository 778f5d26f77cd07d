// Agents and ticket boxes the rule routes to, as the page reads them.
window.orvRuleCollections = function (form) {
  var agents = [], boxes = [];
  form.querySelectorAll(".route-agent:checked").forEach(function (c) { agents.push(c.value); });
  form.querySelectorAll(".route-box:checked").forEach(function (c) {
    var percent = form.querySelector("#perc" + c.value).value || "0";
    boxes.push(c.value, parseInt(percent, 10) || 0);
  });
  return [["AGRouteCollection", agents.join(",")], ["TBRouteCollection", boxes.join(",")]];
};
