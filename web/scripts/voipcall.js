// Choosing one of the contact's numbers fills the number to dial and the contact.
(function () {
  "use strict";
  var numbers = document.getElementById("Number");
  if (!numbers) return;
  numbers.addEventListener("change", function () {
    var option = numbers.options[numbers.selectedIndex];
    if (option.dataset.number) document.getElementById("numToDial").value = option.dataset.number;
    if (option.dataset.cid) document.getElementById("Contact").value = option.dataset.cid;
  });
})();
