// Binds the page's action buttons to the page named in this script element's data-page: each
// button's data-id is posted under data-id-field, with data-query-name=data-query-value in the
// query string when the page needs to know its object.
(function (script) {
  "use strict";
  var d = script.dataset;
  var query = d.queryName ? d.queryName + "=" + encodeURIComponent(d.queryValue || "") : "";
  document.addEventListener("DOMContentLoaded", function () {
    orv.bindActionButtons(d.page, d.idField, query);
  });
})(document.currentScript);
