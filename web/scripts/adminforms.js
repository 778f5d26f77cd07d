// Settings forms of the administration pages: a form with class "xml-form" is posted as an XML
// form (POSTXML) with one field per named control (see orv.formFields). Once the save is
// confirmed the page named by data-next is shown, or the page itself again, saying "Saved.";
// a refusal is shown beside the form's buttons and the form keeps what was typed.
(function () {
  "use strict";

  function post(form, extra) {
    return orv.postForm(form, extra, form.dataset.next ? {} : {
      done: function () { orv.reloadWith("Saved."); }
    });
  }

  function init() {
    document.querySelectorAll("form.xml-form").forEach(function (form) {
      form.addEventListener("submit", function (event) {
        event.preventDefault();
        var button = event.submitter;
        var extra = {};
        if (button && button.name) extra[button.name] = button.value;
        post(form, extra);
      });
    });
  }

  window.orvAdminForms = { post: post };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
