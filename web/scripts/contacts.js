// Forms of the contact pages: each save is posted as an XML form to its own page and the
// answer's postresults say whether it was done.
(function () {
  "use strict";

  var field = orv.field;

  // Posts xml (the form's fields) to url; done(answer) runs when the server confirms it,
  // otherwise the reason goes into the status element (or an alert).
  function post(url, xml, status, done) {
    return orv.post(url, xml, { status: status, done: done });
  }

  // The ids of the checked boxes of a list, comma-separated.
  function checkedIds(container) {
    var ids = [];
    container.querySelectorAll("input[type=checkbox]:checked").forEach(function (box) {
      ids.push(box.value);
    });
    return ids.join(",");
  }

  // The contact form: rows of personal data numbered from the page's max id upward.
  function contactForm() {
    var form = document.getElementById("contactForm");
    if (!form) return;
    var rows = document.querySelector("#pdRows tbody");
    var next = parseInt(form.dataset.maxId, 10) || 0;
    rows.querySelectorAll("tr").forEach(function (row) {
      next = Math.max(next, (parseInt(row.dataset.n, 10) || 0) + 1);
    });
    rows.addEventListener("click", function (event) {
      if (event.target.classList.contains("remove-row")) event.target.closest("tr").remove();
    });
    document.getElementById("addRow").addEventListener("click", function () {
      var row = document.getElementById("pdTemplate").content.firstElementChild.cloneNode(true);
      row.dataset.n = next++;
      rows.appendChild(row);
    });
    form.addEventListener("submit", function (event) {
      event.preventDefault();
      var id = form.dataset.contactId;
      var xml = field("Action", id !== "0" ? "update" : "insert");
      ["FULLNAME", "TITLE", "COMPANY", "WEBSITE", "ADDRESS1", "ADDRESS2", "CITY", "STATE", "ZIP",
       "COUNTRY", "OWNERID", "DEFAULTEMAIL"].forEach(function (name) {
        xml += field(name, form.elements[name].value);
      });
      var numbers = [];
      rows.querySelectorAll("tr").forEach(function (row) {
        var n = row.dataset.n;
        numbers.push(n);
        xml += field("PERSONALDATATYPE" + n, row.querySelector("select").value) +
            field("PERSONALDATA" + n, row.querySelector("input").value);
      });
      xml += field("PERSONALDATAMAXID", form.dataset.maxId || "0") +
          field("PERSONALDATAIDCOLLECTION", numbers.join(","));
      post("contact.orv?contact=" + id, xml, document.getElementById("contactStatus"),
           function (answer) {
             var saved = answer.getElementsByTagName("NewContact")[0];
             orv.reloadWith("Saved.", "contact.orv?contact=" + (saved ? saved.getAttribute("ID") : id));
           });
    });
  }

  // Buttons with data-post post their fields (data-fields, "Name=value;...") plus the checked
  // ids of data-list under data-ids, then go to data-next or reload.
  function actionButtons() {
    document.querySelectorAll("button[data-post]").forEach(function (button) {
      button.addEventListener("click", function () {
        var xml = "";
        (button.dataset.fields || "").split(";").forEach(function (pair) {
          if (!pair) return;
          var at = pair.indexOf("=");
          xml += field(pair.substring(0, at), pair.substring(at + 1));
        });
        if (button.dataset.list) {
          var ids = checkedIds(document.getElementById(button.dataset.list));
          if (!ids) return;
          xml += field(button.dataset.ids, ids);
        }
        if (button.dataset.input) {
          var input = document.getElementById(button.dataset.input);
          xml += field(input.name, input.value);
        }
        var done = button.dataset.done ||
            (/delete/i.test(button.dataset.fields || "") || button.dataset.list ? "Deleted." : "Saved.");
        post(button.dataset.post, xml, document.querySelector("[role=status]"), function () {
          orv.reloadWith(done, button.dataset.next);
        });
      });
    });
  }

  // The note form: saved with its id; telephone notes carry their times.
  function noteForm() {
    var form = document.getElementById("noteForm");
    if (!form) return;
    form.addEventListener("submit", function (event) {
      event.preventDefault();
      var xml = field("action", "insert") + field("IsPhone", form.dataset.phone) +
          field("subject", form.elements.subject.value) + field("NOTE", form.elements.NOTE.value);
      if (form.dataset.phone === "1") {
        xml += field("TIMESTART", form.elements.TIMESTART.value) +
            field("TIMESTOP", form.elements.TIMESTOP.value);
      }
      var list = "contactnotes.orv?" + form.dataset.owner;
      post(list + "&selectId=" + form.dataset.noteId, xml,
           document.getElementById("noteStatus"), function () { orv.reloadWith("Saved.", list); });
    });
  }

  document.addEventListener("DOMContentLoaded", function () {
    contactForm();
    actionButtons();
    noteForm();
  });
})();
