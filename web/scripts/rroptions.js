// The routing options, posted as one form.
document.getElementById("optionsForm").addEventListener("submit", function (event) {
  event.preventDefault();
  var form = event.target, fields = [["Action", "update"]];
  Array.prototype.forEach.call(form.elements, function (f) {
    if (f.name) fields.push([f.name, f.type === "checkbox" ? (f.checked ? "1" : "0") : f.value]);
  });
  orvRules.postForm("rroptions.orv", fields, form.querySelector(".status"), function () {
    orv.reloadWith("Saved.");
  });
});
