// How the page lays out the report's files as a treemap: a tree of folders from the paths,
// the counts of each folder, and for one view of it (a folder, an area, a measure) the
// rectangles to draw, with the files too small to see drawn together.
(function (zemlo) {
  'use strict';
  // The counts of each file that a folder sums; a change adds how many lines it added,
  // removed and kept.
  var COUNTS = ['checked', 'commented', 'empty', 'program', 'none', 'messages', 'added',
                'removed', 'kept'];
  // A rectangle of fewer square pixels (8 by 8) is too small to see or to point at: such
  // files and folders are drawn as one rectangle per folder, so their lines stay in the sums.
  zemlo.SMALLEST_AREA = 64;

  function zeroCounts() {
    var counts = { files: 0 };
    COUNTS.forEach(function (key) { counts[key] = 0; });
    return counts;
  }

  function addCounts(sum, more) {
    sum.files += more.files;
    COUNTS.forEach(function (key) { sum[key] += more[key]; });
  }

  // The folders of the paths: "src/a.c" is the file a.c in the folder src. Empty parts and
  // "." are no folders, so that "./src/a.c" and "/src/a.c" are drawn alike.
  function foldersOf(files) {
    var root = { name: '', path: '', children: [], folders: new Map() };
    files.forEach(function (file) {
      var parts = file.path.split('/').filter(function (part) {
        return part !== '' && part !== '.';
      });
      var folder = root;
      for (var i = 0; i + 1 < parts.length; ++i) {
        var next = folder.folders.get(parts[i]);
        if (!next) {
          next = { name: parts[i], path: folder.path ? folder.path + '/' + parts[i] : parts[i],
                   children: [], folders: new Map() };
          folder.folders.set(parts[i], next);
          folder.children.push(next);
        }
        folder = next;
      }
      var name = parts.length > 0 ? parts[parts.length - 1] : file.path;
      folder.children.push({ name: name, path: file.path, file: file });
    });
    return root;
  }

  // The tree of the files, each node with the counts of the files under it.
  zemlo.treeOf = function (files) {
    var tree = d3.hierarchy(foldersOf(files), function (data) {
      return data.file ? null : data.children;
    });
    tree.eachAfter(function (node) {
      var counts = zeroCounts();
      if (node.data.file) {
        COUNTS.forEach(function (key) { counts[key] = node.data.file[key] || 0; });
        counts.files = 1;
      } else {
        (node.children || []).forEach(function (child) { addCounts(counts, child.counts); });
      }
      node.counts = counts;
    });
    return tree;
  };

  zemlo.folderAt = function (tree, path) {
    var node = tree;
    path.split('/').filter(Boolean).forEach(function (name) {
      var next = node && node.children && node.children.find(function (child) {
        return child.children && child.data.name === name;
      });
      node = next || null;
    });
    return node;
  };

  function groupOf(folder, members, measure) {
    var counts = zeroCounts();
    members.forEach(function (member) { addCounts(counts, member.counts); });
    return { kind: 'group', node: folder, members: members, counts: counts,
             value: counts[measure] };
  }

  // The rectangles of the folder view on width x height pixels, area by measure ("checked" or
  // "program"): a d3 treemap whose leaves are files and groups, without padding, so that
  // every leaf's area is its lines times scale and a folder's area is the sum of its parts.
  zemlo.layout = function (view, measure, width, height) {
    var total = view.counts[measure];
    if (!(total > 0))
      return null;
    var scale = width * height / total;
    function shape(node) {
      if (!node.children)
        return { kind: 'file', node: node, counts: node.counts, value: node.counts[measure] };
      var shown = [];
      var small = [];
      node.children.forEach(function (child) {
        var value = child.counts[measure];
        if (value > 0)
          (value * scale < zemlo.SMALLEST_AREA ? small : shown).push(child);
      });
      var children = shown.map(shape);
      if (small.length === 1 && !small[0].children)
        children.push(shape(small[0]));
      else if (small.length > 0)
        children.push(groupOf(node, small, measure));
      return { kind: 'folder', node: node, counts: node.counts, value: 0, children: children };
    }
    var root = d3.hierarchy(shape(view), function (shaped) { return shaped.children; })
      .sum(function (shaped) { return shaped.value; })
      .sort(function (a, b) { return b.value - a.value; });
    d3.treemap().tile(d3.treemapSquarify).size([width, height]).round(false)(root);
    return { root: root, scale: scale };
  };

  // Colours from light to dark along the share of commented lines (viridis, reversed).
  var SHARE_COLOURS = ['#fde725', '#5ec962', '#21918c', '#3b528b', '#440154'];

  function mix(from, to, t) {
    var a = parseInt(from.slice(1), 16);
    var b = parseInt(to.slice(1), 16);
    var channel = function (shift) {
      var x = (a >> shift) & 255;
      var y = (b >> shift) & 255;
      return Math.round(x + (y - x) * t);
    };
    return 'rgb(' + channel(16) + ',' + channel(8) + ',' + channel(0) + ')';
  }

  // Half the lines commented is the darkest: few sources comment more, and most lie below it.
  zemlo.shareColour = function (share) {
    var position = Math.max(0, Math.min(1, 2 * share)) * (SHARE_COLOURS.length - 1);
    var index = Math.min(SHARE_COLOURS.length - 2, Math.floor(position));
    return mix(SHARE_COLOURS[index], SHARE_COLOURS[index + 1], position - index);
  };
  zemlo.SHARE_GRADIENT = 'linear-gradient(to right, ' + SHARE_COLOURS.join(', ') + ')';

  zemlo.commentedShare = function (counts) {
    return counts.checked > 0 ? counts.commented / counts.checked : 0;
  };

  // What a rectangle's colour says, and its legend: the share of commented lines.
  zemlo.SHARE_STYLE = {
    label: 'commented lines, share of lines checked:', ends: ['0%', '25%', '50% or more'],
    gradient: zemlo.SHARE_GRADIENT,
    colour: function (counts) { return zemlo.shareColour(zemlo.commentedShare(counts)); },
    isDark: function (counts) { return zemlo.commentedShare(counts) > 0.22; },
  };

  // For a change: the lines added less those removed, as a share of the lines in either
  // version, from red (all removed) through grey (kept) to green (all added).
  var CHANGE_COLOURS = ['#b2182b', '#ef8a62', '#e8e8e8', '#91cf60', '#1a9850'];
  zemlo.netChange = function (counts) {
    return counts.checked > 0 ? (counts.added - counts.removed) / counts.checked : 0;
  };
  zemlo.CHANGE_STYLE = {
    label: 'lines added less lines removed, share of the lines of both versions:',
    ends: ['all removed', 'kept', 'all added'],
    gradient: 'linear-gradient(to right, ' + CHANGE_COLOURS.join(', ') + ')',
    colour: function (counts) {
      var position = (zemlo.netChange(counts) + 1) / 2 * (CHANGE_COLOURS.length - 1);
      var index = Math.max(0, Math.min(CHANGE_COLOURS.length - 2, Math.floor(position)));
      return mix(CHANGE_COLOURS[index], CHANGE_COLOURS[index + 1], position - index);
    },
    isDark: function (counts) { return Math.abs(zemlo.netChange(counts)) > 0.75; },
  };

  // A file of a change as the map draws it: its area the lines of either version (those
  // after the change and those it removed), its colour what the change did to its lines.
  zemlo.changedFile = function (file) {
    var drawn = { path: file.path, added: file.added.checked, removed: file.removed.checked,
                  kept: file.kept.checked };
    ['checked', 'commented', 'empty', 'program', 'none', 'messages'].forEach(function (key) {
      drawn[key] = file.after[key] + file.removed[key];
    });
    return drawn;
  };
})(window.zemlo = window.zemlo || {});
