// The page crawler of the browser tests. It runs in the application's top window (tidewell.orv)
// and is driven one step at a time by the test:
//   orvCrawl.start() queues every entry of the menu (and of the ticket-box tree beside it);
//   orvCrawl.step() clicks the next entry, link or button ("clicked"), or first opens again the
//     page it was found on ("reopen": wait, then step again), or answers "done";
//   the test waits until orvCrawl.settled(), then calls orvCrawl.record(), which checks every
//     page that loaded and queues the links and buttons found on it.
// Pages are the documents of the page frame ("rightPane" inside "mainFrame") and of the frames
// embedded in them. A control is clicked in the place it was found (its page, and the embedded
// frame that showed it), so frame targets keep working. Destructive controls are never clicked:
// anything marked "danger" or asking for confirmation, and controls whose words delete, remove,
// send or change a ticket. Of one page file at most maxPerPath different queries are visited
// (a list links every row to the same page). Every page checked is also searched for the texts
// of options.forbiddenTexts, for a choice of a list named as one of options.forbiddenChoices, a
// cell of a table that reads one of options.forbiddenCells, and for a heading that repeats its
// title.
(function () {
  "use strict";

  var destructiveWords = new RegExp("\\b(delete|destroy|remove|purge|empty|log ?out|restore|" +
      "repair|release|return|send|unlock|take|escalate|close|merge|move|kill|reject|approve|" +
      "run now|check mail|cancel|import|backup|archive|do now|mark)\\b", "i");
  var controls = "a[href], button, input[type=submit]";
  var options = { maxPerPath: 3, forbiddenTexts: [], forbiddenChoices: [], forbiddenCells: [] };
  var queue = [];
  var visited = {};         // normalized URL -> {title, from}
  var visitOrder = [];
  var perPath = {};         // page file -> distinct queries visited
  var queued = {};
  var problems = [];
  var current = null;
  var stamp = 0;

  function mainDoc() {
    var m = document.getElementById("mainFrame");
    return m && m.contentDocument;
  }
  function paneFrame() {
    var md = mainDoc();
    return md && md.getElementById("rightPane");
  }
  function paneDoc() {
    var p = paneFrame();
    return p && p.contentDocument;
  }
  function frameIn(doc, name) {
    return doc && doc.querySelector("iframe[name='" + name + "']");
  }

  // The documents shown in the page frame: the pane's and those of its embedded frames, or the
  // page frame's own when it shows no pane.
  function shownDocs() {
    var pane = paneDoc();
    if (!pane) {
      var md = mainDoc();
      return md ? [{ doc: md, frame: null }] : [];
    }
    var docs = [{ doc: pane, frame: null }];
    pane.querySelectorAll("iframe[name]").forEach(function (f) {
      try {
        if (f.contentDocument && f.contentDocument.location.href !== "about:blank")
          docs.push({ doc: f.contentDocument, frame: f.name });
      } catch (e) { /* not ours */ }
    });
    return docs;
  }

  function normalize(href) {
    var u = new URL(href, location.href);
    var params = [];
    u.searchParams.forEach(function (v, k) { params.push(k.toLowerCase() + "=" + v); });
    params.sort();
    return u.pathname.replace(/^.*\//, "").toLowerCase() + (params.length ? "?" + params.join("&") : "");
  }
  function fileOf(key) { return key.replace(/\?.*$/, ""); }

  function textOf(el) {
    return (el.innerText || el.value || el.getAttribute("aria-label") || el.title || "")
        .trim().replace(/\s+/g, " ");
  }

  function isDestructive(el) {
    if (el.classList.contains("danger") || el.hasAttribute("data-confirm")) return true;
    var target = el.getAttribute("target");
    if (target === "_top" || target === "_blank") return true;
    var words = textOf(el) + " " + (el.getAttribute("value") || "") + " " +
        ((el.dataset && el.dataset.action) || "");
    return destructiveWords.test(words);
  }

  // Links to pages of the system, and buttons that open a page: submit buttons of plain (GET)
  // forms and buttons carrying data-href or data-go.
  function candidates(doc) {
    var found = [];
    doc.querySelectorAll(controls).forEach(function (el, index) {
      if (el.closest("[hidden]") || el.disabled || isDestructive(el)) return;
      if (el.tagName === "A") {
        var href = el.getAttribute("href");
        if (!href || href.charAt(0) === "#" || /^(javascript|mailto|tel|data):/i.test(href)) return;
        if (el.hasAttribute("download") || /download(_\w+)?\.orv|action=download/i.test(href)) return;
        var url = new URL(href, doc.location.href);
        if (url.origin !== location.origin || !/\.orv$/i.test(url.pathname)) return;
        found.push({ index: index, kind: "link", key: normalize(url.href), label: textOf(el) });
        return;
      }
      var form = el.form;
      var plainForm = form && !form.classList.contains("xml-form") &&
          !form.classList.contains("saves") && !form.dataset.page &&
          (form.getAttribute("method") || "get").toLowerCase() === "get" && el.type === "submit" &&
          !!form.getAttribute("action");
      if ((el.dataset && (el.dataset.href || el.dataset.go)) || plainForm)
        found.push({ index: index, kind: "button", key: null, label: textOf(el) });
    });
    return found;
  }

  function queueFrom(info) {
    var doc = info.doc;
    var place = { pane: paneDoc() ? paneDoc().location.href : null, frame: info.frame,
                  frameUrl: info.frame ? doc.location.href : null };
    var from = normalize(doc.location.href);
    candidates(doc).forEach(function (c) {
      if (c.kind === "link" && visited[c.key]) return;
      var dedupe = c.kind === "link" ? "link:" + c.key : "button:" + from + ":" + c.label;
      if (queued[dedupe]) return;
      queued[dedupe] = true;
      queue.push({ kind: c.kind, place: place, index: c.index, key: c.key, label: c.label, from: from });
    });
  }

  function markShown() {
    stamp++;
    var md = mainDoc();
    if (md) md.__crawlStamp = stamp;
    shownDocs().forEach(function (d) { d.doc.__crawlStamp = stamp; });
  }

  function takeNext() {
    while (queue.length) {
      var next = queue.shift();
      if (next.kind === "link") {
        if (visited[next.key]) continue;
        if ((perPath[fileOf(next.key)] || 0) >= options.maxPerPath) continue;
      }
      return next;
    }
    return null;
  }

  function step() {
    if (!current) {
      current = takeNext();
      if (!current) return "done";
      current.tries = 0;
      if (current.kind === "menu") {
        var menuDoc = current.frame ? frameIn(document, current.frame).contentDocument : document;
        var entry = menuDoc.querySelectorAll(controls)[current.index];
        var group = entry && entry.closest("details");
        if (group) group.open = true;
        markShown();
        current.clickedAt = Date.now();
        entry.click();
        return "clicked";
      }
    }
    // Open the control's page again, and the embedded frame that showed it.
    if (++current.tries > 3) {
      problems.push({ page: current.from, problem: "could not open again to click " + current.label });
      current = null;
      return step();
    }
    var pane = paneDoc();
    if (!pane || pane.location.href !== current.place.pane) {
      markShown();
      if (paneFrame()) paneFrame().src = current.place.pane;
      else mainDoc().location.href = current.place.pane;
      return "reopen";
    }
    var doc = pane;
    if (current.place.frame) {
      var f = frameIn(pane, current.place.frame);
      if (!f) {
        problems.push({ page: current.from, problem: "frame " + current.place.frame + " is gone" });
        current = null;
        return step();
      }
      if (normalize(f.contentDocument.location.href) !== normalize(current.place.frameUrl)) {
        markShown();
        f.src = current.place.frameUrl;
        return "reopen";
      }
      doc = f.contentDocument;
    }
    var el = doc.querySelectorAll(controls)[current.index];
    if (!el || textOf(el) !== current.label) {
      problems.push({ page: current.from, problem: "control no longer there: " + current.label });
      current = null;
      return step();
    }
    markShown();
    current.clickedAt = Date.now();
    el.click();
    return "clicked";
  }

  // True once the page frame's documents have finished loading after the last step (or, after a
  // click that opened nothing, once a short while has passed).
  function settled() {
    var md = mainDoc();
    if (!md || md.readyState !== "complete") return false;
    var docs = shownDocs();
    for (var i = 0; i < docs.length; i++)
      if (docs[i].doc.readyState !== "complete") return false;
    if (docs.some(function (d) { return d.doc.__crawlStamp !== stamp; })) return true;
    return !!(current && current.clickedAt && Date.now() - current.clickedAt > 1500);
  }

  function check(doc, from) {
    var key = normalize(doc.location.href);
    var heading = doc.getElementById("pageTitle") || doc.querySelector("h1");
    var title = ((heading && heading.textContent) || doc.title || "").trim();
    var body = doc.body ? doc.body.innerText : "";
    if (doc.querySelector(".error-panel")) {
      var message = doc.querySelector(".error-message");
      problems.push({ page: key, problem: "error page: " + title + ": " + (message ? message.textContent : "") });
    }
    if (/not available yet/i.test(body)) problems.push({ page: key, problem: "placeholder page" });
    // Words the pages must not use (texts of the controls' own values included).
    var words = body + " " + Array.prototype.map.call(doc.querySelectorAll("option, input[type=submit]"),
        function (e) { return e.textContent || e.value; }).join(" ");
    options.forbiddenTexts.forEach(function (text) {
      if (words.indexOf(text) >= 0) problems.push({ page: key, problem: "shows \"" + text + "\"" });
    });
    // Choices and cells are matched whole: "None" and "Unknown" are words of many texts.
    [["option", options.forbiddenChoices, "offers the choice"],
     ["td", options.forbiddenCells, "shows the cell"]].forEach(function (rule) {
      Array.prototype.forEach.call(doc.querySelectorAll(rule[0]), function (element) {
        var text = element.textContent.trim();
        if (rule[1].indexOf(text) >= 0)
          problems.push({ page: key, problem: rule[2] + " \"" + text + "\"" });
      });
    });
    // A page says its title once: no other heading of the page repeats it.
    if (title) {
      var headings = doc.querySelectorAll("h1, h2, h3, h4, h5, h6, [role=heading], legend, caption");
      Array.prototype.forEach.call(headings, function (h) {
        if (h !== heading && h.getClientRects().length &&
            h.textContent.trim().replace(/\s+/g, " ").toLowerCase() === title.toLowerCase())
          problems.push({ page: key, problem: "repeats its title \"" + title + "\" as a heading" });
      });
    }
    // Pages fit the page frame: no sideways scrolling at the test's window size.
    var root = doc.documentElement;
    if (root.scrollWidth > root.clientWidth + 1)
      problems.push({ page: key, problem: "wider than the page frame (" + root.scrollWidth + " > " +
                     root.clientWidth + " pixels)" });
    if (!visited[key]) {
      visited[key] = { title: title, from: from };
      visitOrder.push(key);
      perPath[fileOf(key)] = (perPath[fileOf(key)] || 0) + 1;
    }
  }

  // Checks the documents the last click loaded and queues their links and buttons.
  function record() {
    var action = current;
    var from = !action ? "start" : action.kind === "menu" ? "menu: " + action.label
                                                           : action.from + " > " + action.label;
    var loaded = false;
    shownDocs().forEach(function (d) {
      if (action && d.doc.__crawlStamp === stamp) return;
      loaded = true;
      check(d.doc, from);
      queueFrom(d);
    });
    if (action && !loaded && action.kind === "button")
      problems.push({ page: action.from, problem: "button opened no page: " + action.label });
    current = null;
    return loaded ? "loaded" : "nothing";
  }

  // Queues the menu: the entries of the top window's menu and of the ticket-box tree.
  function start(opts) {
    Object.keys(opts || {}).forEach(function (k) { options[k] = opts[k]; });
    function queueMenu(doc, frame) {
      doc.querySelectorAll(controls).forEach(function (el, index) {
        if (el.tagName !== "A" || !el.closest(frame ? "body" : "#menu")) return;
        var target = el.getAttribute("target");
        if (target !== "mainFrame" || isDestructive(el)) return;
        queue.push({ kind: "menu", frame: frame, index: index, label: textOf(el) || el.id, id: el.id });
      });
    }
    queueMenu(document, null);
    var tree = frameIn(document, "leftPane");
    if (tree && tree.contentDocument) queueMenu(tree.contentDocument, "leftPane");
    return queue.length;
  }

  function report() {
    return JSON.stringify({
      visited: visitOrder.map(function (k) { return { page: k, title: visited[k].title, from: visited[k].from }; }),
      problems: problems,
      menu: Array.prototype.map.call(document.querySelectorAll("#menu a[id]"), function (a) { return a.id; })
    });
  }

  // The same as lines for a test without a JSON reader: "V\tpage | title | from",
  // "P\tpage: problem", "M\tmenu id\thref".
  function reportText() {
    var lines = [];
    visitOrder.forEach(function (k) {
      lines.push("V\t" + k + " | " + visited[k].title + " | " + visited[k].from);
    });
    problems.forEach(function (p) { lines.push("P\t" + p.page + ": " + p.problem); });
    document.querySelectorAll("#menu a[id]").forEach(function (a) {
      lines.push("M\t" + a.id + "\t" + a.getAttribute("href"));
    });
    return lines.join("\n");
  }

  function currentPage() {
    var d = paneDoc() || mainDoc();
    return d ? normalize(d.location.href) : "";
  }

  window.orvCrawl = { start: start, step: step, settled: settled, record: record, report: report,
                      reportText: reportText, currentPage: currentPage };
})();
