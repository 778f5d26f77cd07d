// The report history form: the contact search fills the contact field.
(function () {
  "use strict";
  var form = document.getElementById("tabularForm");
  if (!form || !form.elements.SEARCH) return;
  // The chosen contact's address comes back through this field.
  window.ContactSearch = function () {
    window.open("contactsearch.orv?ReturnField=CONTACT", "contactsearch", "width=700,height=500");
  };
  form.elements.SEARCH.addEventListener("click", window.ContactSearch);
})();
