// The custom dictionary: the chosen entries are posted as one comma-separated list.
(function () {
  var form = document.getElementById("dictionaryWords");
  form.addEventListener("change", function () {
    var ids = [];
    form.querySelectorAll(".word-choice:checked").forEach(function (box) { ids.push(box.value); });
    form.elements.selectID.value = ids.join(",");
  });
})();
