// Quarantine actions: each button posts its action (and the file's id) as an XML form; the answer
// of a repair is shown before the list is reloaded, since it is the only place the count appears.
(function () {
  "use strict";

  function text(answer, name) {
    var node = answer && answer.getElementsByTagName(name)[0];
    return node ? node.textContent : "";
  }

  function post(form, action) {
    var id = form.querySelector("[name=selectId]");
    var xml = orv.field("Action", action) + (id ? orv.field("selectId", Number(id.value)) : "");
    orv.post(location.pathname.replace(/^.*\//, ""), xml, {
      status: form.querySelector("[role=status]"),
      done: function (answer) {
        var info = text(answer, "moreInfo");
        orv.reloadWith(info || (action.indexOf("delete") === 0 ? "Deleted." : "Done."));
      }
    });
  }

  function init() {
    document.querySelectorAll("form.quarantine-form").forEach(function (form) {
      form.addEventListener("submit", function (event) {
        event.preventDefault();
        if (event.submitter && event.submitter.value.indexOf("delete") === 0 &&
            !orv.ask("Delete the quarantined file" + (event.submitter.value === "deleteall" ? "s" : "") + "?",
                     event.submitter)) return;
        post(form, event.submitter ? event.submitter.value : "list");
      });
    });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
