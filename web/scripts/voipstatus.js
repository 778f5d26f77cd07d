// Places the call chosen on the call page and tells how it went. The page's answer decides:
// the telephone server rings the agent's extension and then the number.
(function () {
  "use strict";

  document.addEventListener("DOMContentLoaded", function () {
    var d = window.orvDialog;
    var field = window.orv.field;
    var status = document.getElementById("callStatus");
    if (!status) return;
    var ticket = d.param("ticket"), contact = d.param("contact");
    var target = /^\d+$/.test(ticket) ? "ticket=" + ticket
               : /^\d+$/.test(contact) ? "contact=" + contact : "";
    var number = d.param("numToDial");
    document.getElementById("callAgain").href = "voipcall.orv" + (target ? "?" + target : "");
    if (!target || !d.param("Extension")) {
      status.textContent = "No call was chosen: pick a number and an extension on the call page.";
      return;
    }
    status.textContent = "Calling " + number + "...";
    var fields = field("Action", "dial");
    ["Extension", "Number", "DialingCode", "Contact"].forEach(function (name) {
      fields += field(name, d.param(name) || "0");
    });
    fields += field("numToDial", number);
    d.postXml("voipcall.orv?" + target, fields)
      .then(function () {
        status.textContent = "Your telephone is ringing: pick it up to be connected with " + number + ".";
      })
      .catch(function (error) { status.textContent = "The call failed: " + error.message; });
  });
})();
