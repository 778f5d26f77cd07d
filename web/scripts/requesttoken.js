// Every request of these pages that may change something proves that it comes from them: it
// carries the session's request token, which the server writes on the page's data island.
// Scripts' XMLHttpRequest and fetch calls to this origin send it as the header X-ORV-Token; forms
// that post (and GET forms or links marked data-changes) carry it as the field ORVToken; a beacon
// or other URL built by a script gets it through orvToken.withToken(url), and a frame whose page
// is named by data-src (the frame pages, which may show a composer) is given it with the token.
// A request made by any other site lacks it, and the server refuses it.
(function () {
  "use strict";
  var headerName = "X-ORV-Token";
  var fieldName = "ORVToken";

  function token() {
    var island = document.getElementById("docXML");
    return (island && island.getAttribute("data-token")) || "";
  }

  function ownOrigin(url) {
    try {
      return new URL(url, location.href).origin === location.origin;
    } catch (e) {
      return false;
    }
  }

  function withToken(url) {
    var target = new URL(url, location.href);
    if (target.origin !== location.origin || !token()) return url;
    target.searchParams.set(fieldName, token());
    return target.href;
  }

  var open = XMLHttpRequest.prototype.open;
  var send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.open = function (method, url) {
    this.orvOwnOrigin = ownOrigin(url);
    return open.apply(this, arguments);
  };
  XMLHttpRequest.prototype.send = function () {
    if (this.orvOwnOrigin && token()) this.setRequestHeader(headerName, token());
    return send.apply(this, arguments);
  };

  if (window.fetch) {
    var plainFetch = window.fetch;
    window.fetch = function (input, init) {
      var url = input instanceof Request ? input.url : String(input);
      if (!ownOrigin(url) || !token()) return plainFetch.call(window, input, init);
      var request = new Request(input, init);
      var headers = new Headers(request.headers);
      headers.set(headerName, token());
      return plainFetch.call(window, new Request(request, { headers: headers }));
    };
  }

  // A form's data, whether the browser sends the form or a script reads it into a FormData:
  // forms that post, and GET forms marked data-changes, get the token as one more field.
  document.addEventListener("formdata", function (event) {
    var form = event.target;
    // Attributes, not properties: a control named "action" or "method" hides the properties.
    var method = (form.getAttribute("method") || "get").toLowerCase();
    var target = form.getAttribute("action") || location.href;
    if (method !== "post" && !form.hasAttribute("data-changes")) return;
    if (ownOrigin(target) && token()) event.formData.set(fieldName, token());
  }, true);
  // A middle click opens the link in a new tab: it needs the token as much as a plain click.
  function carryToken(event) {
    var link = event.target.closest && event.target.closest("a[data-changes]");
    if (link) link.href = withToken(link.href);
  }
  document.addEventListener("click", carryToken, true);
  document.addEventListener("auxclick", carryToken, true);

  // The data island that holds the token ends the document: frames load once it is read.
  document.addEventListener("DOMContentLoaded", function () {
    document.querySelectorAll("iframe[data-src]").forEach(function (frame) {
      var src = frame.getAttribute("data-src");
      if (src) frame.src = withToken(src);
    });
  });

  window.orvToken = { withToken: withToken };
})();
