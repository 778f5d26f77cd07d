// The administration menu's groups stay open or closed as the agent left them.
document.querySelectorAll("#menu details[data-remember]").forEach(function (group) {
  var key = "orv.menu." + group.dataset.remember;
  try { if (localStorage.getItem(key) === "open") group.open = true; } catch (e) {}
  group.addEventListener("toggle", function () {
    try { localStorage.setItem(key, group.open ? "open" : "closed"); } catch (e) {}
  });
});
