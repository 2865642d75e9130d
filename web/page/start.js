// vibextract's input to begin with: vibheun2's result of the example dan.txt.
async function fillExtractInput() {
  const dan = editableToFile(sections.vibheun2.inputs['dan.txt'].value);
  const result = await runProgram('vibheun2', { 'dan.txt': dan }, [], quietIo());
  const area = sections.vibextract.inputs['rez22.txt'];  // unless a result was used meanwhile
  if (result.files['rez22.txt'] && area && area.value === '') {
    area.value = fileToEditable(result.files['rez22.txt']);
  }
}

async function start() {
  const status = document.getElementById('status');
  try {
    for (const p of PROGRAMS) buildSection(p);
    buildLive();
    await loadPrograms();
    status.textContent = 'Ready: the programs run in this page.';
    document.body.dataset.ready = 'yes';
    window.vibReadyAt = performance.now();
    await liveRun();
    window.vibFirstResultAt = performance.now();
    await fillExtractInput();
  } catch (e) {
    status.textContent = 'The programs could not be loaded: ' + e.message;
  }
}

window.addEventListener('resize', () => {
  if (sections.curveplot) fitCanvas(sections.curveplot.canvas);
});
start();
