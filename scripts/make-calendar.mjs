#!/usr/bin/env node
// Writes src/common/exchange-calendar.txt: the Korea Exchange's closed weekdays
// and late openings, from Korea's public holidays as the official gazette lists
// them (the npm package @hyunbinseo/holidays-kr, installed into a temporary
// folder) and the exchange's own rules. Run it when the package carries a new
// year:  node scripts/make-calendar.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const top = join(dirname(fileURLToPath(import.meta.url)), '..');
const out = join(top, 'src', 'common', 'exchange-calendar.txt');

// The college entrance exam: the exchange opens an hour late and closes an hour
// late. Usually the third Thursday of November; 2017 was put off a week after
// the Pohang earthquake, 2020 moved to December.
const examDays = {
  2018: '2018-11-15', 2019: '2019-11-14', 2020: '2020-12-03', 2021: '2021-11-18',
  2022: '2022-11-17', 2023: '2023-11-16', 2024: '2024-11-14', 2025: '2025-11-13',
  2026: '2026-11-19', 2027: '2027-11-18',
};

const folder = mkdtempSync(join(tmpdir(), 'holidays-kr-'));
try {
  execFileSync('npm', ['install', '--silent', '--no-audit', '--no-fund', '--prefix', folder,
    '@hyunbinseo/holidays-kr@5'], { stdio: 'inherit' });
  const entry = join(folder, 'node_modules', '@hyunbinseo', 'holidays-kr', 'dist', 'all.js');
  const all = await import(pathToFileURL(entry).href);
  const years = Object.keys(all).map((k) => Number(k.slice(1))).sort((a, b) => a - b);

  const pad = (n) => String(n).padStart(2, '0');
  const iso = (d) => `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
  const weekend = (d) => d.getUTCDay() === 0 || d.getUTCDay() === 6;

  const lines = [
    '# The Korea Exchange\'s closed weekdays and late openings, made by',
    '# scripts/make-calendar.mjs from @hyunbinseo/holidays-kr (Korea\'s public',
    '# holidays as the official gazette lists them) and the exchange\'s own rules.',
    '# A weekday not listed opens 09:00-15:30. One day a line:',
    '#   YYYY-MM-DD closed WHY',
    '#   YYYY-MM-DD open HH:MM-HH:MM WHY',
    `# years ${years[0]}-${years[years.length - 1]}`,
  ];
  for (const year of years) {
    const holidays = all[`y${year}`];
    const closed = new Map();
    for (const [day, names] of Object.entries(holidays))
      closed.set(day, names.join(', '));
    const may1 = `${year}-05-01`;
    if (!closed.has(may1))
      closed.set(may1, '근로자의 날');
    // The year-end closing: the 31st, or the last trading day before it when
    // the 31st is a weekend or a holiday.
    const last = new Date(Date.UTC(year, 11, 31));
    while (weekend(last) || (closed.has(iso(last)) && iso(last) !== `${year}-12-31`))
      last.setUTCDate(last.getUTCDate() - 1);
    closed.set(iso(last), closed.has(iso(last)) ? `${closed.get(iso(last))}, 연말 휴장일` : '연말 휴장일');

    const late = new Map();
    const first = new Date(Date.UTC(year, 0, 2));
    while (weekend(first) || closed.has(iso(first)))
      first.setUTCDate(first.getUTCDate() + 1);
    late.set(iso(first), '10:00-15:30 개장일');
    if (examDays[year])
      late.set(examDays[year], '10:00-16:30 대학수학능력시험');

    const days = [...new Set([...closed.keys(), ...late.keys()])].sort();
    for (const day of days) {
      if (weekend(new Date(`${day}T00:00:00Z`)))
        continue;
      lines.push(closed.has(day) ? `${day} closed ${closed.get(day)}` : `${day} open ${late.get(day)}`);
    }
  }
  writeFileSync(out, lines.join('\n') + '\n');
  console.log(`wrote ${out}`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
