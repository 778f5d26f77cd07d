// Names the contact the ways of reaching it are for: the contact page is asked for the contact
// as XML.
(function () {
  "use strict";

  document.addEventListener("DOMContentLoaded", function () {
    var section = document.getElementById("contactSendTo");
    if (!section) return;
    var who = document.getElementById("sendToWho");
    var id = section.dataset.contact;
    if (!/^\d+$/.test(id || "") || id === "0") {
      who.textContent = "No contact was named.";
      return;
    }
    var d = window.orvDialog;
    d.postXml("contact.orv?contact=" + id, "")
      .then(function (doc) {
        var contact = doc.getElementsByTagName("Contact")[0];
        var name = d.text(contact, "Name"), address = d.text(contact, "DefaultEmailAddress");
        who.textContent = name && address ? name + " <" + address + ">" : name || address;
        if (!address) {
          var mail = document.getElementById("sendToMail");
          if (mail) mail.parentNode.textContent = "This contact has no e-mail address.";
        }
      })
      .catch(function (error) { who.textContent = error.message; });
  });
})();
