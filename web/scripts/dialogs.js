// Shared by the frame and dialog windows: URL parameters, XML posts to the server's pages, the
// field of the window that opened a dialog (read and written back), closing, and frames whose
// window takes the title of the page they show.
(function () {
  "use strict";

  function param(name) {
    var wanted = name.toLowerCase();
    var found = "";
    new URLSearchParams(location.search).forEach(function (value, key) {
      if (!found && key.toLowerCase() === wanted) found = value;
    });
    return found;
  }

  // Posts fields (an XML text of elements) as an XML form and resolves with the answer
  // document; rejects with the server's message when it refused (read by orv.js, which every
  // page that posts loads first).
  function postXml(url, fields) {
    return fetch(url + (url.indexOf("?") < 0 ? "?" : "&") + "POSTXML=1", {
      method: "POST",
      credentials: "same-origin",
      headers: { "Content-Type": "text/xml; charset=utf-8" },
      body: '<?xml version="1.0" encoding="UTF-8"?><root><Form>' + (fields || "") + "</Form></root>"
    }).then(function (response) {
      return response.text().then(function (text) {
        var doc = new DOMParser().parseFromString(text, "text/xml");
        var parsed = !doc.getElementsByTagName("parsererror").length;
        var error = window.orv.answerError(response.status, parsed ? doc : null);
        if (error || !parsed) throw new Error(error || "The server answered " + response.status + ".");
        return doc;
      });
    });
  }

  // Text of the first element of that name anywhere in doc ("" when there is none).
  function text(doc, name) {
    var node = doc && doc.getElementsByTagName(name)[0];
    return node ? node.textContent : "";
  }

  // The element with that id in the window that opened this one (null when there is none or
  // it is no page of this system).
  function openerElement(id) {
    try {
      var opener = window.opener || (window.parent !== window ? window.parent.opener : null);
      return opener && !opener.closed && id ? opener.document.getElementById(id) : null;
    } catch (e) {
      return null;
    }
  }

  // The text of a field of the opener: an input or text area, or the body of a frame that
  // edits HTML. Returns {text, html} or null.
  function readField(id) {
    var element = openerElement(id);
    if (!element) return null;
    if (element.tagName === "IFRAME") {
      var body = element.contentDocument && element.contentDocument.body;
      return body ? { text: body.innerHTML, html: true, element: element } : null;
    }
    return { text: element.value, html: false, element: element };
  }

  function writeField(id, value) {
    var element = openerElement(id);
    if (!element) return false;
    if (element.tagName === "IFRAME") {
      element.contentDocument.body.innerHTML = value;
    } else {
      element.value = value;
      element.dispatchEvent(new Event("input", { bubbles: true }));
      element.dispatchEvent(new Event("change", { bubbles: true }));
    }
    return true;
  }

  function closeWindow() {
    var top = window.parent !== window && window.parent.document.getElementById("dialogFrame")
            ? window.parent : window;
    top.close();
    // A window the browser will not close (not opened by a script) goes back instead.
    if (!top.closed) setTimeout(function () { if (!top.closed) top.history.back(); }, 100);
  }

  function followTitles() {
    document.querySelectorAll("iframe[data-follow-title]").forEach(function (frame) {
      frame.addEventListener("load", function () {
        try {
          if (frame.contentDocument && frame.contentDocument.title)
            document.title = frame.contentDocument.title;
        } catch (e) {
          // A page of another origin keeps the frame's own title.
        }
      });
    });
  }

  document.addEventListener("click", function (event) {
    var button = event.target.closest && event.target.closest("[data-close-window]");
    if (!button) return;
    event.preventDefault();
    closeWindow();
  });
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", followTitles);
  else followTitles();

  window.orvDialog = {
    param: param,
    postXml: postXml,
    text: text,
    openerElement: openerElement,
    readField: readField,
    writeField: writeField,
    close: closeWindow
  };
})();
