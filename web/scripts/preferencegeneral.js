// The agent's general preferences, posted as one XML form; a change of look reloads the frame.
(function () {
  var form = document.getElementById("generalForm");
  form.addEventListener("submit", function (event) {
    event.preventDefault();
    var f = people.field;
    var xml = "";
    form.querySelectorAll("input, select").forEach(function (input) {
      if (!input.id || input.disabled) return;
      var value = input.type === "checkbox" ? (input.checked ? "1" : "0") : input.value;
      xml += f(input.id, value);
    });
    people.post("preferencegeneral.orv", "selectId=" + encodeURIComponent(form.dataset.id),
                xml, people.statusOf(form), function (answer) {
      if (answer.getElementsByTagName("Refresh").length) window.top.location.reload();
    });
  });
})();
