// An alert's recipient is an agent, a group or an address: choosing the address clears the
// agent/group choice and the other way round (they are posted under different names).
(function () {
  "use strict";
  var address = document.querySelector("input[name=RecipientIsAddress]");
  if (!address) return;
  var form = address.form;
  var people = form.querySelectorAll("input[name=AgentOrGroup]");
  people.forEach(function (radio) {
    radio.addEventListener("change", function () { address.checked = false; });
  });
  address.addEventListener("change", function () {
    people.forEach(function (radio) { radio.checked = false; });
  });
})();
