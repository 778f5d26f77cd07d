// The colour picker: hands the chosen colour to the opening window, into the field the URL
// names and as a message for pages that listen for one.
(function () {
  "use strict";

  function choose(color) {
    var d = window.orvDialog;
    var status = document.getElementById("colorStatus");
    var opener = window.opener;
    var field = d.param("field");
    var written = field ? d.writeField(field, color) : false;
    if (opener && !opener.closed) opener.postMessage({ orv: "color", field: field, color: color }, location.origin);
    if (!written && !(opener && !opener.closed)) {
      status.textContent = "Chosen: " + color;
      return;
    }
    d.close();
  }

  document.addEventListener("DOMContentLoaded", function () {
    var section = document.getElementById("colorSelect");
    if (!section) return;
    var current = window.orvDialog.openerElement(window.orvDialog.param("field"));
    if (current && /^#[0-9a-f]{6}$/i.test(current.value)) document.getElementById("colorOther").value = current.value;
    section.addEventListener("click", function (event) {
      var swatch = event.target.closest(".swatch");
      if (swatch) choose(swatch.dataset.color);
    });
    document.getElementById("colorOtherUse").addEventListener("click", function () {
      choose(document.getElementById("colorOther").value);
    });
  });
})();
