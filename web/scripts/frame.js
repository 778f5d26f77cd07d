// The application frame: the quick search of the title bar, the menu button of narrow windows
// and the refresh of the left pane's counts that the pages ask for after they changed tickets.
(function () {
  "use strict";

  // A query value that the frame page accepts inside "rightpane": no quote may pass unencoded.
  function encodeValue(text) {
    return encodeURIComponent(text).replace(/['()!*~]/g, function (c) {
      return "%" + c.charCodeAt(0).toString(16).toUpperCase();
    });
  }

  // Shows a page in the right pane; "page" is "name.orv?a=1&b=2".
  function showPage(page) {
    var frame = document.getElementById("mainFrame");
    frame.src = "main.orv?rightpane=" + encodeURIComponent(page.replace(/[?&]/g, "$"));
  }

  window.orvFrame = {
    showPage: showPage,
    refreshCounts: function () {
      var pane = document.getElementById("leftPane");
      if (pane && pane.contentWindow) pane.contentWindow.location.reload();
    }
  };

  // The tree of boxes takes the height it needs whenever that changes: as it loads, as its counts
  // change, and as the menu of a narrow window opens (a frame inside the folded menu has no
  // height to measure); the menu as a whole scrolls.
  var pane = document.getElementById("leftPane");
  function fitPane() {
    var body = pane.contentDocument && pane.contentDocument.body;
    var height = body ? Math.ceil(body.getBoundingClientRect().height) : 0;
    if (height > 0) pane.style.height = height + "px";
  }
  pane.addEventListener("load", function () {
    try {
      var inner = pane.contentWindow;
      fitPane();
      if (inner.ResizeObserver) new inner.ResizeObserver(fitPane).observe(inner.document.body);
    } catch (ignored) { /* keep the stylesheet's height */ }
  });

  // On narrow windows the menu opens over the page and closes once an entry opens a page.
  var app = document.querySelector(".app");
  var toggle = document.getElementById("menuToggle");
  function showMenu(open) {
    app.classList.toggle("menu-open", open);
    toggle.setAttribute("aria-expanded", open ? "true" : "false");
  }
  toggle.addEventListener("click", function () {
    showMenu(!app.classList.contains("menu-open"));
  });
  document.getElementById("menu").addEventListener("click", function (event) {
    if (event.target.closest("a[target=mainFrame]")) showMenu(false);
  });
  document.getElementById("mainFrame").addEventListener("load", function () { showMenu(false); });

  document.getElementById("quickSearchForm").addEventListener("submit", function (event) {
    event.preventDefault();
    var text = document.getElementById("quickSearch").value.trim();
    if (!text) return;
    // The number of a ticket or words of its subject, its contacts or its messages.
    showPage("ticketsearchresults.orv?ACTION=search&QUICK=" + encodeValue(text) +
             "&STATEID=0&SORTBY=1&SORTASCENDING=0&MAXLINES=100&OpenSingle=1");
  });
})();
