// Small duties a rendered page asks for with <script src="./scripts/afterload.js" data-do="...">:
//   print           - the print dialog, once the page has loaded;
//   refresh-counts  - the ticket counts of the frame changed;
//   reload-parent   - the frame set around the page shows what changed (its left pane);
//   reload-menu     - the standard-response menu beside the page shows what changed.
(function (script) {
  "use strict";
  var parent = window.parent !== window ? window.parent : null;
  switch (script.dataset.do) {
    case "print":
      window.addEventListener("load", function () { window.print(); });
      break;
    case "refresh-counts":
      window.orvTickets.refreshCounts();
      break;
    case "reload-parent":
      if (parent && parent.frames.length) parent.location.reload();
      break;
    case "reload-menu":
      if (parent && parent.frames.srmenu) parent.frames.srmenu.location.reload();
      break;
  }
})(document.currentScript);
