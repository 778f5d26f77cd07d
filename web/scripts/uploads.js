// Upload frames: while the file travels, the progress of its upload id is asked for and shown.
(function () {
  "use strict";
  var form = document.getElementById("uploadForm");
  if (!form) return;

  function poll() {
    var request = new XMLHttpRequest();
    request.open("GET", "uploadprogress.orv?OutputXML=1&ID=" + encodeURIComponent(form.dataset.upload));
    request.onload = function () {
      var upload = request.responseXML && request.responseXML.getElementsByTagName("Upload")[0];
      var percent = upload ? parseInt(upload.getAttribute("Percent"), 10) : NaN;
      if (percent >= 0 && percent <= 100) {
        document.getElementById("uploadProgress").value = percent;
        document.getElementById("uploadState").textContent = percent + "%";
      }
      if (!(percent < 0 || percent > 100)) setTimeout(poll, 300);
    };
    request.send();
  }

  form.addEventListener("submit", function () {
    document.getElementById("uploadProgress").hidden = false;
    document.getElementById("uploadState").textContent = "Uploading\u2026";
    document.getElementById("attachButton").disabled = true;
    setTimeout(poll, 200);
  });
})();
