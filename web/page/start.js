// vibextract's input to begin with: vibheun2's result of the example dan.txt.
async function fillExtractInput() {
  const dan = editableToFile(sections.vibheun2.inputs['dan.txt'].value);
  const result = await sections.vibheun2.runner.run('vibheun2', { 'dan.txt': dan }, [], quietIo());
  const area = sections.vibextract.inputs['rez22.txt'];  // unless a result was used meanwhile
  if (result.files['rez22.txt'] && area && area.value === '') {
    area.value = fileToEditable(result.files['rez22.txt']);
  }
}

// The sections at once; the programs, each in a worker of its section (the live study has
// one of its own), as soon as their scripts are in; the page is ready when vibextract's
// input is filled too. The page's marks "programs loaded", "first result" (the live
// study's first curves) and "ready" tell how long that took.
async function start() {
  const status = document.getElementById('status');
  try {
    for (const p of PROGRAMS) buildSection(p);
    buildLive();
    await loadPrograms();
    for (const p of PROGRAMS) sections[p.name].runner = new ProgramRunner([p.name]);
    live.runner = new ProgramRunner(SIMULATIONS.map((sim) => sim.name));
    performance.mark('programs-loaded');
    const filled = fillExtractInput();
    await liveRun();
    performance.mark('first-result');
    await filled;
    status.textContent = 'Ready: the programs run in this page.';
    document.body.dataset.ready = 'yes';
    performance.mark('ready');
  } catch (e) {
    status.textContent = 'The programs could not be loaded: ' + e.message;
  }
}

start();
