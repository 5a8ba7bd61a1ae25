// Every script error of the page is shown on it, in the element "page-errors", so that a map
// that could not be drawn says why (and a test reading the page sees it).
(function () {
  'use strict';
  var pending = [];
  function show(text) {
    var list = document.getElementById('page-errors');
    if (!list) {
      pending.push(text);
      return;
    }
    var item = document.createElement('li');
    item.textContent = text;
    list.appendChild(item);
    list.hidden = false;
  }
  window.addEventListener('error', function (event) {
    show((event.message || 'error') + ' (line ' + (event.lineno || 0) + ')');
  });
  window.addEventListener('unhandledrejection', function (event) {
    show(String(event.reason));
  });
  document.addEventListener('DOMContentLoaded', function () {
    pending.splice(0).forEach(show);
  });

  // The page's own mark that it is drawn, which the benchmark reads: the time of day in
  // milliseconds, and how long after the page began to load.
  var zemlo = window.zemlo = window.zemlo || {};
  zemlo.markDrawn = function () {
    performance.mark('drawn');
    var root = document.documentElement;
    root.setAttribute('data-drawn', String(Date.now()));
    root.setAttribute('data-drawn-after', String(Math.round(performance.now())));
  };
})();
