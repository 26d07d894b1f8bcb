// Which picture set this screen needs, decided before the game starts: the canvas is sized in device
// pixels, and a window that shows the 3:5 picture (768 x 1280 pictures' pixels) more than 1.25 times
// its size downloads the double set too (pan-and-plate-2x.data, its loader pan-and-plate-2x.js),
// which the game then draws from; any other downloads only the single set in pan-and-plate.data.
// Load it as a plain script after the page's Module and before pan-and-plate.js: the loader it writes
// runs before the game's script is even fetched, so the double set is there when the game starts.
(function () {
  var ratio = window.devicePixelRatio || 1;
  var scale = Math.min((window.innerWidth * ratio) / 768, (window.innerHeight * ratio) / 1280);
  window.ppPictureSet = scale > 1.25 ? 2 : 1;
  if (window.ppPictureSet === 2) document.write('<script src="pan-and-plate-2x.js"></scr' + 'ipt>');
})();
