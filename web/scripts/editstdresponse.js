// The standard response form sends the attachments that are kept as one list.
document.querySelector("form").addEventListener("submit", function (event) {
  var ids = [];
  event.target.querySelectorAll("input.kept:checked").forEach(function (box) { ids.push(box.value); });
  event.target.elements.SAVEDATTACHMENT.value = ids.join(",");
});
