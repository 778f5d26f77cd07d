// Shared page script, loaded in the head of every page:
// - reads the XML data island that every rendered page ends with;
// - a page shown in an iframe of class "embedded" drops its own title bar and the frame grows
//   with the page, so the outer page alone scrolls;
// - posts forms as XML forms ("POSTXML") and says what happened beside the form: "Saved."
//   after success, the server's reason after a refusal (the form keeps what was typed). A save
//   that moves on to another page carries "Saved." over to that page's message line;
// - counts a field's length limit in characters, as the server does, and says beside the field
//   when a text is longer.
(function () {
  "use strict";
  var cached = null;
  var flashKey = "orv.flash";

  // ---- the data island -----------------------------------------------------------------------

  // The island is parsed as HTML by the browser (tag names lower-cased, CDATA sections turned
  // into comments); rebuild it as an XML document.
  function readDocXML() {
    if (cached) return cached;
    var island = document.getElementById("docXML");
    if (!island) return null;
    var text = island.innerHTML.replace(/<!--\[CDATA\[([\s\S]*?)\]\]-->/g, function (_, v) {
      return "<![CDATA[" + v + "]]>";
    });
    var parsed = new DOMParser().parseFromString(text, "text/xml");
    if (parsed.getElementsByTagName("parsererror").length) return null;
    cached = parsed;
    return cached;
  }

  // Text of the first element reached by a path of lower-case names, e.g. "document/title".
  function docValue(path) {
    var node = readDocXML();
    if (!node) return "";
    var parts = path.toLowerCase().split("/");
    for (var i = 0; i < parts.length && node; i++) {
      var found = null;
      for (var c = node.firstChild || null; c; c = c.nextSibling) {
        if (c.nodeType === 1 && c.nodeName.toLowerCase() === parts[i]) { found = c; break; }
      }
      node = found;
    }
    return node ? node.textContent : "";
  }

  // ---- pages inside pages --------------------------------------------------------------------

  function hostFrame() {
    try { return window.frameElement; } catch (e) { return null; }
  }

  var frame = hostFrame();
  var embedded = !!(frame && frame.classList && frame.classList.contains("embedded"));
  if (embedded) document.documentElement.classList.add("embedded");

  function fitFrame() {
    if (!embedded || !document.body) return;
    // The body's own height, not the document's: that never falls below the frame's height.
    var height = Math.ceil(document.body.getBoundingClientRect().height);
    if (frame.style.height !== height + "px") frame.style.height = height + "px";
  }

  // ---- XML forms -----------------------------------------------------------------------------

  function escapeXml(text) {
    return String(text == null ? "" : text).replace(/[<>&'"]/g, function (c) {
      return { "<": "&lt;", ">": "&gt;", "&": "&amp;", "'": "&apos;", '"': "&quot;" }[c];
    });
  }

  function field(name, value) {
    return "<" + name + ">" + escapeXml(value) + "</" + name + ">";
  }

  // The named controls of a form as XML fields: a checked box posts "1", an unchecked one
  // nothing (or "0" when it carries data-always); radio buttons post the checked one.
  function formFields(form, extra) {
    var xml = "";
    Array.prototype.forEach.call(form.elements, function (control) {
      if (!control.name || control.disabled) return;
      if (control.type === "submit" || control.type === "button" || control.type === "reset") return;
      if (control.type === "file") return;
      if (control.type === "radio" && !control.checked) return;
      if (control.type === "checkbox" && !control.checked && !("always" in control.dataset)) return;
      if (control.type === "select-multiple") {
        Array.prototype.forEach.call(control.selectedOptions, function (option) {
          xml += field(control.name, option.value);
        });
        return;
      }
      var value = control.type === "checkbox" ? (control.checked ? "1" : "0") : control.value;
      xml += field(control.name, value);
    });
    Object.keys(extra || {}).forEach(function (name) { xml += field(name, extra[name]); });
    return xml;
  }

  // The status line of a form: its [role=status] element, made beside the buttons if missing.
  function statusOf(form) {
    if (!form) return null;
    var status = form.querySelector("[role=status]");
    if (status) return status;
    status = document.createElement("span");
    status.setAttribute("role", "status");
    status.setAttribute("aria-live", "polite");
    var submit = form.querySelector("button[type=submit], input[type=submit], button:not([type])");
    if (submit && submit.parentNode) submit.parentNode.appendChild(status);
    else form.appendChild(status);
    return status;
  }

  function setStatus(status, text, kind) {
    if (!status) return;
    status.textContent = text;
    status.classList.remove("ok", "failed", "busy");
    if (kind) status.classList.add(kind);
    if (status.hidden) status.hidden = !text;
    fitFrame();
  }

  // Why an answer is a refusal, "" when it is none. Every failure and refusal of the server
  // (a page's error, the maintenance notice, a refused request) answers with
  // <error><code/><message/></error> and "complete" false; an answer without one but with a
  // failing status (from anything in front of the server) is a refusal too. answer: the
  // answer's XML document, a rendered page parsed as HTML (whose error panel says why), or null
  // when it was none. The error's code follows the words unless wordsOnly: a page that speaks to
  // someone in the middle of writing (the composer) gives the words alone, while the error page
  // keeps the code.
  function answerError(status, answer, wordsOnly) {
    var panel = answer && answer.querySelector(".error-panel .error-message");
    if (panel) return panel.textContent || "The server refused it.";
    var root = answer && answer.documentElement;
    var error = root && (root.querySelector(":scope > error") || root.querySelector("postresults > error"));
    var complete = root && root.querySelector("postresults > complete");
    if (error && error.textContent || complete && complete.textContent === "false") {
      var message = error && error.querySelector("message");
      var code = wordsOnly ? null : error && error.querySelector("code");
      var text = message ? message.textContent : error ? error.textContent : "";
      return (text || "The server refused it.") +
          (code && code.textContent ? " (error " + code.textContent + ")" : "");
    }
    if (status && (status < 200 || status >= 300)) return "The server answered " + status + ".";
    return "";
  }

  // The reason a refused save gives (of an XMLHttpRequest).
  function refusalText(request) {
    return answerError(request.status, request.responseXML) ||
        "The server did not confirm the save.";
  }

  function markField(form, answer) {
    if (!form || !answer) return;
    var name = answer.querySelector("postresults > formfield");
    var control = name && name.textContent && form.elements[name.textContent];
    if (control && control.focus) control.focus();
  }

  // Posts XML fields to a page ("POSTXML"). options: status (element), form, next (URL shown
  // after success), done(answer) (runs after success instead of the default), quiet (no
  // "Saved." line), savedText.
  function post(url, xml, options) {
    options = options || {};
    var status = options.status || statusOf(options.form);
    setStatus(status, "Saving...", "busy");
    var request = new XMLHttpRequest();
    request.open("POST", url + (url.indexOf("?") < 0 ? "?" : "&") + "POSTXML=1");
    request.setRequestHeader("Content-Type", "text/xml; charset=utf-8");
    request.onload = function () {
      var answer = request.responseXML;
      var complete = answer && answer.querySelector("postresults > complete");
      if (!answerError(request.status, answer) && complete && complete.textContent === "true") {
        var text = options.savedText || "Saved.";
        if (options.done) {
          setStatus(status, options.quiet ? "" : text, "ok");
          options.done(answer);
        } else if (options.next) {
          flash(text);
          location.href = options.next;
        } else {
          setStatus(status, text, "ok");
        }
        return;
      }
      var reason = refusalText(request);
      if (status) setStatus(status, "Not saved: " + reason, "failed");
      else window.alert("Not saved: " + reason);
      markField(options.form, answer);
    };
    request.onerror = function () {
      setStatus(status, "Not saved: the server did not answer.", "failed");
    };
    request.send('<?xml version="1.0" encoding="UTF-8"?><root><Form>' + xml + "</Form></root>");
    return request;
  }

  // Posts a form's fields to the form's own page (data-page or the current page, plus
  // data-query) with the extra fields.
  function postForm(form, extra, options) {
    options = options || {};
    options.form = form;
    if (!options.next && form.dataset.next) options.next = form.dataset.next;
    var page = form.dataset.page || location.pathname.replace(/^.*\//, "");
    var query = form.dataset.query || "";
    return post(page + (query ? "?" + query : ""), formFields(form, extra), options);
  }

  // ---- ordinary forms that save ------------------------------------------------------------

  // A form of class "saves" (method post, or get) is sent in the background: when the page it
  // answers with is an error page, its message goes beside the form, which keeps what was
  // typed; otherwise the page (or data-next) is shown again saying "Saved." (or data-saved).
  function submitSaving(form, submitter) {
    var status = statusOf(form);
    setStatus(status, "Saving...", "busy");
    var data = new FormData(form, submitter);
    var method = (form.getAttribute("method") || "get").toUpperCase();
    var action = form.getAttribute("action") || location.href;
    var init = { method: method, credentials: "same-origin" };
    if (method === "GET") {
      var url = new URL(action, location.href);
      data.forEach(function (value, name) { url.searchParams.append(name, value); });
      action = url.href;
    } else {
      init.body = form.enctype === "multipart/form-data" ? data : new URLSearchParams(data);
    }
    fetch(action, init).then(function (response) {
      return response.text().then(function (text) { return { status: response.status, text: text }; });
    }).then(function (answer) {
      var page = new DOMParser().parseFromString(answer.text, "text/html");
      var reason = page.querySelector("#loginForm") ? "the session has ended; log in again."
          : answerError(answer.status, page);
      if (reason) {
        setStatus(status, "Not saved: " + reason, "failed");
        return;
      }
      reloadWith((submitter && submitter.dataset.saved) || form.dataset.saved || "Saved.",
                 form.dataset.next);
    }).catch(function () {
      setStatus(status, "Not saved: the server did not answer.", "failed");
    });
  }

  // ---- messages across a reload --------------------------------------------------------------

  function flash(text) {
    try { sessionStorage.setItem(flashKey, text); } catch (e) { /* private mode */ }
  }

  // Shows a message in the page's message line (under the title bar).
  function notify(text, kind) {
    var line = document.getElementById("pageFlash");
    if (!line) return;
    line.textContent = text;
    line.classList.toggle("failed", kind === "failed");
    line.hidden = !text;
    fitFrame();
  }

  // Reloads the page (or opens next) and shows text there.
  function reloadWith(text, next) {
    flash(text);
    if (next) location.href = next;
    else location.reload();
  }

  function showFlash() {
    var text = null;
    try {
      text = sessionStorage.getItem(flashKey);
      sessionStorage.removeItem(flashKey);
    } catch (e) { /* private mode */ }
    if (text) notify(text);
  }

  // ---- lengths of typed text ------------------------------------------------------------------

  // A field's limit counts characters, as the server's does: the pages give it as data-maxchars,
  // never as maxlength, which the browser counts in UTF-16 units (an emoji as two) and enforces
  // by cutting what is typed or pasted without a word. A longer text is marked invalid with the
  // reason, which shows beside the field as it is typed (a form's own check would show it only
  // once the form is sent, and a script that posts shows nothing), and the server refuses it as
  // well: nothing typed is ever cut.
  var limitNotes = 0;
  function checkLength(control) {
    if (!control || !control.dataset || !control.dataset.maxchars) return;
    var limit = Number(control.dataset.maxchars);
    var count = Array.from(control.value).length;
    var reason = count <= limit ? "" :
        "At most " + limit + " characters fit here; " + count + " were entered.";
    control.setCustomValidity(reason);
    var note = control.orvLimitNote;
    if (!note && !reason) return;
    if (!note) {
      note = control.orvLimitNote = document.createElement("span");
      note.className = "field-limit";
      note.id = "orvLimit" + ++limitNotes;
      note.setAttribute("aria-live", "polite");
      control.insertAdjacentElement("afterend", note);
      var described = control.getAttribute("aria-describedby");
      control.setAttribute("aria-describedby", (described ? described + " " : "") + note.id);
    }
    note.textContent = reason;
    note.hidden = !reason;
    if (reason) control.setAttribute("aria-invalid", "true");
    else control.removeAttribute("aria-invalid");
    fitFrame();
  }

  // ---- questions before an action ------------------------------------------------------------

  // Every question before an action is asked here, and once per action: a control carrying
  // data-confirm is asked for by the click that would act, before any handler of the page sees
  // it; a script whose question is made at run time asks through ask(). A Cancel leaves
  // everything as it was and says so in the status line nearest the control.
  var answeredYes = null;  // the event whose question was answered with OK

  // The status line nearest an element: itself, its form's, the nearest one around it, else the
  // page's message line.
  function statusNear(element) {
    if (!element) return null;
    if (element.getAttribute && element.getAttribute("role") === "status") return element;
    if (element.form) return statusOf(element.form);
    for (var around = element; around && around.querySelector; around = around.parentElement) {
      var status = around.querySelector("[role=status]");
      if (status) return status;
    }
    return null;
  }

  // True when the agent answers OK. A second question during the same action (the same event)
  // is not asked again: its answer was given.
  function ask(question, near) {
    var event = window.event || null;
    if (event && event === answeredYes) return true;
    if (window.confirm(question)) {
      answeredYes = event;
      return true;
    }
    var status = statusNear(near);
    if (status) setStatus(status, "Nothing was done.");
    else notify("Nothing was done.");
    return false;
  }

  // ---- start ---------------------------------------------------------------------------------

  function init() {
    showFlash();
    document.addEventListener("input", function (event) { checkLength(event.target); }, true);
    document.querySelectorAll("[data-maxchars]").forEach(checkLength);
    // A control with data-confirm asks before it acts: the click (a form's submission by Enter
    // clicks its default button too) goes no further on Cancel. Links with data-back go back.
    document.addEventListener("click", function (event) {
      var control = event.target.closest && event.target.closest("[data-confirm], a[data-back]");
      if (!control || control.disabled) return;
      if (control.tagName === "A" && "back" in control.dataset) {
        event.preventDefault();
        history.back();
      } else if (control.dataset.confirm && !ask(control.dataset.confirm, control)) {
        event.preventDefault();
        event.stopImmediatePropagation();
      }
    }, true);
    // A choice with data-autosubmit sends its form at once.
    document.addEventListener("change", function (event) {
      if (event.target.dataset && "autosubmit" in event.target.dataset) event.target.form.submit();
    });
    // A list without rows says so (tables that carry the text in data-empty).
    document.querySelectorAll("table[data-empty]").forEach(function (table) {
      var body = table.tBodies[0];
      if (!body || body.rows.length) return;
      var row = body.insertRow();
      var cell = row.insertCell();
      cell.colSpan = table.rows[0] ? table.rows[0].cells.length : 1;
      cell.className = "empty";
      cell.textContent = table.dataset.empty;
    });
    document.querySelectorAll("form.saves").forEach(function (form) {
      form.addEventListener("submit", function (event) {
        event.preventDefault();
        submitSaving(form, event.submitter);
      });
    });
    // Tabs that open their page in a frame mark the chosen tab.
    document.querySelectorAll("nav.tabs").forEach(function (tabs) {
      tabs.addEventListener("click", function (event) {
        var tab = event.target.closest("a[target]");
        if (!tab) return;
        tabs.querySelectorAll("a").forEach(function (a) { a.removeAttribute("aria-current"); });
        tab.setAttribute("aria-current", "page");
      });
    });
    if (embedded) {
      fitFrame();
      if (window.ResizeObserver) new ResizeObserver(fitFrame).observe(document.body);
      window.addEventListener("load", fitFrame);
    }
  }

  // Buttons with data-action (inside root, default the document) post that action with their
  // data-id under idField to page (plus query) and reload the page saying doneText (the click
  // asked data-confirm first, when the button carries one).
  function bindActionButtons(page, idField, query, root, doneText) {
    (root || document).querySelectorAll("button[data-action]").forEach(function (button) {
      if (button.dataset.bound) return;
      button.dataset.bound = "1";
      button.addEventListener("click", function () {
        var xml = field("Action", button.dataset.action);
        if (button.dataset.id !== undefined) xml += field(idField, button.dataset.id);
        post(page + (query ? "?" + query : ""), xml, {
          status: document.getElementById("pageFlash"),
          done: function () {
            reloadWith(button.dataset.done || doneText ||
                (button.dataset.action === "delete" ? "Deleted." : "Done."));
          }
        });
      });
    });
  }

  window.orv = {
    readDocXML: readDocXML, docValue: docValue, escapeXml: escapeXml, field: field,
    formFields: formFields, statusOf: statusOf, setStatus: setStatus, post: post,
    answerError: answerError, refusalText: refusalText, ask: ask,
    postForm: postForm, bindActionButtons: bindActionButtons, flash: flash, notify: notify,
    reloadWith: reloadWith, fitFrame: fitFrame
  };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
