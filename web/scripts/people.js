// Forms of the agents, groups, preference and address-range pages: each is posted as an XML
// form to its own page through orv.post, which says beside the form what happened.
(function () {
  "use strict";

  // Posts the form fields (an XML text) to page with the extra query string; done(answer) runs
  // when the server confirms the save, otherwise the reason goes into the status element.
  function post(page, query, xml, status, done) {
    return orv.post(page + (query ? "?" + query : ""), xml, { status: status, done: done });
  }

  // Rows of an editable table: "add" copies the template row under a new number.
  function rowTable(table, template, next, onAdd) {
    table.addEventListener("click", function (event) {
      if (event.target.classList.contains("remove-row")) event.target.closest("tr").remove();
    });
    return function add() {
      var row = template.content.firstElementChild.cloneNode(true);
      row.dataset.n = next++;
      table.querySelector("tbody").appendChild(row);
      if (onAdd) onAdd(row);
      return row;
    };
  }

  window.people = {
    field: orv.field, post: post, statusOf: orv.statusOf,
    bindActionButtons: function (page, idField, query) {
      orv.bindActionButtons(page, idField, query);
    },
    rowTable: rowTable
  };
})();
