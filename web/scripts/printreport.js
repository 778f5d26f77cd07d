// The print view of a report: the results of the report window that opened it, printed at once.
(function () {
  "use strict";
  var area = document.getElementById("printArea");
  var source = null;
  try { source = window.opener && window.opener.document.getElementById("reportResults"); }
  catch (e) { source = null; }
  if (source) area.replaceChildren(source.cloneNode(true));
  document.getElementById("printNow").addEventListener("click", function () { window.print(); });
  if (source) window.print();
})();
