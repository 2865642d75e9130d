// The modes of the model (vibmodes): its options as fields, its report on the screen and
// its frequency response drawn from the CSV it writes (in the figures' worker).
import { element } from './dom.js';
import { MODES_CSV, MODES_DAMPINGS, DAN_FILE } from './programs.js';
import { fieldChanged } from './sections.js';
import { parsed } from './parsing.js';
import { buildFigure, show, clear } from './figures.js';

// The options of vibmodes the section offers, each a text field (empty: the default).
const OPTIONS = [
  { name: 'damping', option: '--damping', label: 'Damping factors (F,F,…)', placeholder: MODES_DAMPINGS },
  { name: 'rules', option: '--rules', label: 'Step rules (R,R,…)', placeholder: 'every rule' },
  { name: 'omega', option: '--omega', label: 'Frequencies of the response (A:B:N)', placeholder: 'around the modes' },
];

export function buildModes(s) {
  const id = s.program.name;
  const controls = {};
  for (const o of OPTIONS) {
    const input = element('input', { type: 'text', id: `${id}-${o.name}`, value: '', spellcheck: 'false',
      autocapitalize: 'off', placeholder: o.placeholder, 'aria-label': `${o.label} of ${id} (${o.option})` });
    input.addEventListener('input', () => fieldChanged(s));
    s.inputBox.insertBefore(element('label', { for: input.id, class: 'file' }, `${o.label}, ${o.option}`), s.buttons);
    s.inputBox.insertBefore(input, s.buttons);
    s.fields.set(o.name, { get: () => input.value, set: (v) => { input.value = v; } });
    controls[o.name] = input;
  }
  s.reset = () => { for (const o of OPTIONS) controls[o.name].value = ''; };
  s.argsOf = () => {
    const args = [];
    for (const o of OPTIONS) {
      const value = controls[o.name].value.trim();
      if (value) args.push(o.option, value);
    }
    return [...args, '--frf', MODES_CSV, DAN_FILE];
  };
  s.figure = buildFigure(id, 'The amplitude of y1 and y2 against the frequency of the force, for each damping factor');
  s.section.append(element('div', { class: 'study' }, s.figure.box));
  s.before = () => clear(s.figure, '');
  s.after = async (result) => {
    if (result.code !== 0 || !result.files[MODES_CSV]) {
      clear(s.figure, 'No figure: the run did not end well (its screen says why).');
      return;
    }
    s.section.dataset.figure = 'drawing';
    const figure = await parsed('modesFigure', result.files[MODES_CSV]);
    if (figure) show(s.figure, figure.panels, `The frequency response at ${figure.points} points; damping factors ${figure.factors.join(', ')}.`);
    s.section.dataset.figure = 'drawn';
  };
}
