// The page's chart, drawn with Chart.js: for a history the lines of each class over time,
// a point per commit; for a change the lines of each class that it added and removed. The
// chart's series are also left on its canvas, as data-series, for whoever reads the page.
(function () {
  'use strict';
  var report = JSON.parse(document.getElementById('report-data').textContent);
  var history = document.body.getAttribute('data-page') === 'history';
  var canvas = document.getElementById('chart');
  var syntax = document.getElementById('syntax');
  var COLOURS = { checked: '#1d2430', program: '#3b528b', commented: '#21918c',
                  empty: '#c8a600', none: '#999999', added: '#1a9850', removed: '#b2182b' };
  var chart = null;

  function totalsOf(object, key) { return key === 'total' ? object.total : object.totals[key]; }

  // The dates on the axis: days, or within a week the hours too.
  var commits = report.commits || [];
  var first = commits.length ? Date.parse(commits[0].date) : 0;
  var last = commits.length ? Date.parse(commits[commits.length - 1].date) : 0;
  var withHours = last - first < 7 * 24 * 3600 * 1000;
  function day(milliseconds) {
    var text = new Date(milliseconds).toISOString();
    return withHours ? text.slice(5, 10) + ' ' + text.slice(11, 16) : text.slice(0, 10);
  }

  function historyConfig(key) {
    var datasets = ['checked', 'program', 'commented', 'empty'].map(function (count) {
      return {
        label: count === 'checked' ? 'lines checked' : count,
        borderColor: COLOURS[count], backgroundColor: COLOURS[count], pointRadius: 2,
        data: report.commits.map(function (commit) {
          return { x: Date.parse(commit.date), y: totalsOf(commit, key)[count] };
        }),
      };
    });
    return {
      type: 'line',
      data: { datasets: datasets },
      options: {
        scales: { x: { type: 'linear', ticks: { callback: day, maxRotation: 0 } },
                  y: { beginAtZero: true } },
        plugins: { tooltip: { callbacks: { title: function (items) {
          var commit = report.commits[items[0].dataIndex];
          return commit.commit.slice(0, 12) + ', ' + commit.date;
        } } } },
      },
    };
  }

  function changeConfig(key) {
    var classes = ['program', 'commented', 'empty', 'none'];
    var datasets = ['added', 'removed'].map(function (measure) {
      return {
        label: 'lines ' + measure, backgroundColor: COLOURS[measure],
        data: classes.map(function (count) { return totalsOf(report[measure], key)[count]; }),
      };
    });
    return { type: 'bar', data: { labels: classes, datasets: datasets },
             options: { scales: { y: { beginAtZero: true } } } };
  }

  function draw() {
    var config = history ? historyConfig(syntax.value) : changeConfig(syntax.value);
    config.options.animation = false;
    config.options.responsive = true;
    config.options.maintainAspectRatio = false;
    if (chart)
      chart.destroy();
    chart = new Chart(canvas, config);
    canvas.setAttribute('data-series', JSON.stringify(chart.data.datasets.map(function (set) {
      return { label: set.label, data: set.data };
    })));
  }

  syntax.addEventListener('change', draw);
  document.documentElement.classList.add('scripted');
  draw();
  window.zemlo.markDrawn();
})();
