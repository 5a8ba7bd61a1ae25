// The page's map: draws the treemap of the report embedded in the page, shows what is under
// the pointer (or a tap), zooms into a folder on a click and back by the trail, the Up
// button, Escape or the browser's Back. Names only ever reach the page as text.
(function (zemlo) {
  'use strict';
  var SVG_NS = 'http://www.w3.org/2000/svg';
  var report = JSON.parse(document.getElementById('report-data').textContent);
  var change = document.body.getAttribute('data-page') === 'change';
  var style = change ? zemlo.CHANGE_STYLE : zemlo.SHARE_STYLE;
  var tree = zemlo.treeOf(change ? report.files.map(zemlo.changedFile) : report.files);
  var treeName = document.getElementById('tree-name').textContent;
  var mapBox = document.getElementById('map');
  var info = document.getElementById('info');
  var tip = document.getElementById('tip');
  var trail = document.getElementById('trail');
  var upButton = document.getElementById('up');
  var state = { measure: 'checked', view: tree, leaves: [] };

  function element(name, attributes, text) {
    var made = document.createElementNS(SVG_NS, name);
    Object.keys(attributes).forEach(function (key) { made.setAttribute(key, attributes[key]); });
    if (text !== undefined)
      made.textContent = text;
    return made;
  }

  function plural(count, word) { return count + ' ' + word + (count === 1 ? '' : 's'); }

  function pathOf(node) { return node.data.path || treeName; }

  // What a leaf or folder of the map is called, in words.
  function titleOf(shaped) {
    if (shaped.kind === 'group') {
      return plural(shaped.counts.files, 'small file') + ' in ' +
             (shaped.node.data.path ? shaped.node.data.path + '/' : treeName);
    }
    return pathOf(shaped.node) + (shaped.kind === 'folder' ? '/' : '');
  }

  function detailLines(counts) {
    var lines = [
      counts.checked + ' lines checked: ' + counts.program + ' program, ' + counts.commented +
        ' commented (' + Math.round(zemlo.commentedShare(counts) * 100) + '%), ' + counts.empty +
        ' empty, ' + counts.none + ' in no class',
      plural(counts.files, 'file') + ', ' + plural(counts.messages, 'message'),
    ];
    if (report.rate !== undefined)
      lines[1] += ', price $' + Math.floor(report.rate * counts.program / 100);
    if (change) {
      lines[0] = counts.checked + ' lines in either version: ' + counts.added + ' added, ' +
                 counts.removed + ' removed, ' + counts.kept + ' kept';
    }
    return lines;
  }

  function fill(box, shaped) {
    box.textContent = '';
    var title = document.createElement('div');
    title.className = 'path';
    title.textContent = titleOf(shaped);
    box.appendChild(title);
    detailLines(shaped.counts).forEach(function (line) {
      var row = document.createElement('div');
      row.textContent = line;
      box.appendChild(row);
    });
  }

  function fitted(name, width) {
    var room = Math.floor((width - 6) / 6.5);
    if (room < 3)
      return '';
    return name.length <= room ? name : name.slice(0, room - 1) + '\u2026';
  }

  function hasLabel(folder) {
    return folder.depth > 0 && folder.depth <= 2 && folder.y1 - folder.y0 >= 30 &&
           fitted(folder.data.node.data.name + '/', folder.x1 - folder.x0) !== '';
  }

  // A leaf's label goes below the labels of the folders whose corner it shares.
  function labelOffset(leaf) {
    return leaf.ancestors().filter(function (folder) {
      return folder !== leaf && folder.x0 === leaf.x0 && folder.y0 === leaf.y0 && hasLabel(folder);
    }).length * 13;
  }

  function drawLeaf(svg, leaf, index) {
    var shaped = leaf.data;
    var width = leaf.x1 - leaf.x0;
    var height = leaf.y1 - leaf.y0;
    svg.appendChild(element('rect', {
      x: leaf.x0, y: leaf.y0, width: width, height: height, class: shaped.kind,
      fill: style.colour(shaped.counts), 'data-index': index, 'data-value': shaped.value,
      'data-files': shaped.counts.files, 'data-path': shaped.node.data.path,
    }));
    var label = fitted(shaped.kind === 'group' ? plural(shaped.counts.files, 'file')
                                               : shaped.node.data.name, width);
    var offset = label ? labelOffset(leaf) : 0;
    if (label && height >= 14 + offset) {
      svg.appendChild(element('text', {
        x: leaf.x0 + 3, y: leaf.y0 + 12 + offset,
        fill: style.isDark(shaped.counts) ? '#fff' : '#1d2430',
      }, label));
    }
  }

  function drawFolder(svg, folder) {
    var width = folder.x1 - folder.x0;
    var height = folder.y1 - folder.y0;
    svg.appendChild(element('rect', {
      x: folder.x0, y: folder.y0, width: width, height: height, class: 'folder',
      'stroke-width': folder.depth === 1 ? 2 : 1, 'data-value': folder.value,
      'data-files': folder.data.counts.files, 'data-path': folder.data.node.data.path,
    }));
    if (hasLabel(folder)) {
      var corner = folder.ancestors().filter(function (outer) {
        return outer !== folder && outer.x0 === folder.x0 && outer.y0 === folder.y0 &&
               hasLabel(outer);
      }).length * 13;
      svg.appendChild(element('text', { x: folder.x0 + 4, y: folder.y0 + 13 + corner,
                                        class: 'folder-name' },
                              fitted(folder.data.node.data.name + '/', width)));
    }
  }

  function showTrail() {
    trail.textContent = '';
    state.view.ancestors().reverse().forEach(function (node, index, all) {
      if (index > 0)
        trail.appendChild(document.createTextNode(' / '));
      var name = index === 0 ? treeName : node.data.name;
      if (index === all.length - 1) {
        trail.appendChild(document.createTextNode(name));
        return;
      }
      var link = document.createElement('a');
      link.textContent = name;
      link.addEventListener('click', function () { zoomTo(node); });
      trail.appendChild(link);
    });
    upButton.disabled = !state.view.parent;
  }

  function draw() {
    var width = Math.max(320, Math.floor(mapBox.clientWidth));
    var height = Math.max(360, Math.min(Math.round(width * 0.6), window.innerHeight - 160));
    var svg = element('svg', { width: width, height: height, viewBox: '0 0 ' + width + ' ' + height,
                               'shape-rendering': 'crispEdges', 'data-measure': state.measure,
                               role: 'img', 'aria-label': 'map of ' + treeName });
    var layout = zemlo.layout(state.view, state.measure, width, height);
    state.leaves = layout ? layout.root.leaves() : [];
    state.leaves.forEach(function (leaf, index) { drawLeaf(svg, leaf, index); });
    if (layout) {
      layout.root.descendants().forEach(function (node) {
        if (node.depth > 0 && node.children)
          drawFolder(svg, node);
      });
    } else {
      svg.appendChild(element('text', { x: 10, y: 24 }, 'No lines to draw.'));
    }
    mapBox.textContent = '';
    mapBox.appendChild(svg);
    showTrail();
    fill(info, { kind: 'folder', node: state.view, counts: state.view.counts });
  }

  function zoomTo(node) {
    var hash = '#' + encodeURIComponent(node.data.path);
    if (location.hash !== hash && !(hash === '#' && location.hash === ''))
      history.pushState(null, '', hash);
    state.view = node;
    draw();
  }

  function leafUnder(event) {
    var index = event.target.getAttribute && event.target.getAttribute('data-index');
    return index === null || index === undefined ? null : state.leaves[Number(index)];
  }

  mapBox.addEventListener('pointermove', function (event) {
    var leaf = leafUnder(event);
    if (!leaf) {
      tip.hidden = true;
      return;
    }
    fill(tip, leaf.data);
    fill(info, leaf.data);
    tip.hidden = false;
    var x = Math.min(event.clientX + 14, window.innerWidth - tip.offsetWidth - 4);
    var y = event.clientY + 18 + tip.offsetHeight > window.innerHeight
              ? event.clientY - tip.offsetHeight - 8 : event.clientY + 18;
    tip.style.left = Math.max(0, x) + 'px';
    tip.style.top = Math.max(0, y) + 'px';
  });
  mapBox.addEventListener('pointerleave', function () { tip.hidden = true; });
  // A click zooms into the folder under the view that holds what was clicked; a file or a
  // group straight under the view is shown instead, as a tap shows it.
  mapBox.addEventListener('click', function (event) {
    var leaf = leafUnder(event);
    if (!leaf)
      return;
    fill(info, leaf.data);
    var top = leaf;
    while (top.parent && top.parent.parent)
      top = top.parent;
    if (top.data.kind === 'folder')
      zoomTo(top.data.node);
  });
  upButton.addEventListener('click', function () {
    if (state.view.parent)
      zoomTo(state.view.parent);
  });
  document.addEventListener('keydown', function (event) {
    if (event.key === 'Escape' && state.view.parent)
      zoomTo(state.view.parent);
  });
  window.addEventListener('popstate', function () {
    state.view = zemlo.folderAt(tree, decodeURIComponent(location.hash.slice(1))) || tree;
    draw();
  });
  Array.prototype.forEach.call(document.querySelectorAll('input[name=measure]'), function (input) {
    input.addEventListener('change', function () {
      state.measure = input.value;
      draw();
    });
  });
  var resizing = 0;
  window.addEventListener('resize', function () {
    clearTimeout(resizing);
    resizing = setTimeout(draw, 150);
  });

  // "?measure=program" opens the page on the map of program lines, for a link to that view.
  if (new URLSearchParams(location.search).get('measure') === 'program') {
    state.measure = 'program';
    document.querySelector('input[name=measure][value=program]').checked = true;
  }
  document.getElementById('legend-scale').style.background = style.gradient;
  document.getElementById('legend-label').textContent = style.label;
  ['legend-low', 'legend-middle', 'legend-high'].forEach(function (id, index) {
    document.getElementById(id).textContent = style.ends[index];
  });
  document.documentElement.classList.add('scripted');
  state.view = zemlo.folderAt(tree, decodeURIComponent(location.hash.slice(1))) || tree;
  draw();
  // The page's own mark that the map is drawn, which the benchmark reads; a change's page is
  // drawn once its chart is too.
  if (!change)
    zemlo.markDrawn();
})(window.zemlo = window.zemlo || {});
