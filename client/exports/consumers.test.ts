/**
 * Every written file opened by a program other than the one that wrote it: LibreOffice for the
 * Word documents, poppler for the PDFs, unzip for the archives and Chromium, with scripts off,
 * for the HTML page.
 */
import { execFile } from 'node:child_process'
import { mkdtemp, readdir, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { promisify } from 'node:util'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { exportFontBytes } from './build/exportFont'
import { runExport } from './exporter'
import { exportFixture } from './fixture'
import type { ExportInput } from './types'

const run = promisify(execFile)
let dir = ''
const loadFont = async () => new Uint8Array(exportFontBytes())
// The review's picture, as the page would have read it: a small JPEG made by ImageMagick.
let picture: Uint8Array
const loadImage = async (src: string) =>
  src.endsWith('/uploads/river.jpg') ? { bytes: picture, width: 320, height: 160 } : null

beforeAll(async () => {
  dir = await mkdtemp(join(tmpdir(), 'velmoria-export-'))
  const { stdout } = await run('convert', ['-size', '320x160', 'gradient:#c04020-#2060c0', 'jpg:-'], {
    encoding: 'buffer',
  })
  picture = new Uint8Array(stdout)
})
afterAll(async () => {
  await rm(dir, { recursive: true, force: true })
})

async function save(
  input: ExportInput,
  format: Parameters<typeof runExport>[1],
  name: string,
  zipFormat?: 'markdown' | 'word' | 'html',
) {
  const file = await runExport(input, format, { loadFont, loadImage, zipFormat })
  const path = join(dir, name)
  await writeFile(path, new Uint8Array(await file.blob.arrayBuffer()))
  return path
}

/** The text of each page of a PDF, read by pdftotext. */
async function pdfPages(path: string): Promise<string[]> {
  const { stdout } = await run('pdftotext', ['-layout', '-enc', 'UTF-8', path, '-'])
  return stdout.split('\f').filter((page, i, all) => i < all.length - 1 || page.trim())
}

/** Page images of a PDF; returns their paths. */
async function renderPages(path: string, prefix: string): Promise<string[]> {
  await run('pdftoppm', ['-r', '50', '-png', path, join(dir, prefix)])
  return (await readdir(dir))
    .filter((f) => f.startsWith(prefix) && f.endsWith('.png'))
    .map((f) => join(dir, f))
}

/** How many pictures a PDF holds, as pdfimages lists them. */
async function imageCount(path: string): Promise<number> {
  const { stdout } = await run('pdfimages', ['-list', path])
  return stdout.trim().split('\n').length - 2
}

function squash(text: string): string {
  return text.replace(/\s+/g, '')
}

function expectInOrder(text: string, parts: string[]) {
  const positions = parts.map((part) => squash(text).indexOf(squash(part)))
  for (const [i, position] of positions.entries()) expect(position, parts[i]).toBeGreaterThanOrEqual(0)
  expect(positions).toEqual([...positions].sort((a, b) => a - b))
}

const REPORT_ORDER = [
  '2026/5/10',
  '14:00-15:00(60分钟)',
  '写周报&整理',
  '第1段',
  '2026/5/9',
  '09:00-10:30(90分钟)',
  '读书<b>不是粗体</b>',
  '第三章',
  '第一次半马训练（2026/5/8）',
  '夜跑五公里',
]

describe('PDF, read with pdftotext and drawn with pdftoppm', () => {
  it('a report holds the records and reviews in order, in a Chinese font, with pages drawn', async () => {
    const path = await save(exportFixture(), 'pdf', 'report.pdf')
    const pages = await pdfPages(path)
    expectInOrder(pages.join('\n'), REPORT_ORDER)
    expect(pages.join('')).not.toContain('alert(1)')
    const { stdout: fonts } = await run('pdffonts', [path])
    expect(fonts).toMatch(/VelmoriaCJK|WenQuanYi/)
    const { stdout: info } = await run('pdfinfo', [path])
    expect(info).toMatch(/Title:\s+时间记录与复盘报告/)
    expect(await imageCount(path)).toBe(1)
    const images = await renderPages(path, 'report-page')
    expect(images.length).toBe(pages.length)
  })

  it('an imprint starts with a cover, gives each day its page and cuts a tall entry between paragraphs', async () => {
    const path = await save(exportFixture({ documentKind: 'imprint' }), 'pdf', 'imprint.pdf')
    const pages = await pdfPages(path)
    expect(squash(pages[0])).toContain('我的印记')
    expect(squash(pages[0])).toContain('3篇生命切片')
    expectInOrder(pages.join('\n'), [
      '2026年5月10日',
      '第40段',
      '当天时间线',
      '14:00-15:00',
      '写周报&整理',
      '60分钟',
      '2026年5月9日',
      '读书<b>不是粗体</b>',
      '第一次半马训练',
    ])
    // The 10 May entry runs over more than one page; every paragraph is whole on one page.
    const paragraphPages = Array.from({ length: 40 }, (_, i) => {
      const marker = squash(
        `第${i + 1}段：清晨沿着河岸慢慢走了一圈，记下风的方向、树影的长短和路边早点摊的热气，回来以后把这些细节一一写进笔记里。`,
      )
      return pages.findIndex((page) => squash(page).includes(marker))
    })
    expect(paragraphPages.every((p) => p > 0)).toBe(true)
    expect(new Set(paragraphPages).size).toBeGreaterThan(1)
    expect(squash(pages.at(-1) ?? '')).toContain('VELMORIAIMPRINT')
    const { stdout: info } = await run('pdfinfo', [path])
    expect(info).toMatch(/Title:\s+栗舟印记/)
    expect(info).toMatch(/Page size:\s+595\.\d+ x 841\.\d+/)
    expect((await renderPages(path, 'imprint-page')).length).toBe(pages.length)
  })
})

describe('PDF text stays on the page', () => {
  it.each([
    ['a record of closing marks', '，'.repeat(300)],
    ['a record of full stops', '。'.repeat(120) + '、'.repeat(120)],
    ['a word longer than a line', 'W'.repeat(400)],
  ])('%s in either layout is wrapped inside the page', async (_, content) => {
    for (const documentKind of [undefined, 'imprint'] as const) {
      const input = exportFixture({
        documentKind,
        timeRecords: [
          { id: 1, start_time: '2026-05-09T01:00:00Z', end_time: '2026-05-09T02:00:00Z', content, tags: [] },
        ],
        reviews: [],
      })
      const path = await save(input, 'pdf', `edge-${documentKind ?? 'report'}.pdf`)
      const { stdout } = await run('pdftotext', ['-bbox', '-enc', 'UTF-8', path, '-'])
      const width = Number(/<page width="([\d.]+)"/.exec(stdout)?.[1])
      const rights = [...stdout.matchAll(/xMax="([\d.]+)"/g)].map((m) => Number(m[1]))
      expect(rights.length).toBeGreaterThan(0)
      expect(Math.max(...rights), documentKind ?? 'report').toBeLessThanOrEqual(width - 20)
    }
  })
})

describe('the seal of an imprint', () => {
  it('stays clear of a title that runs over several lines', async () => {
    const input = exportFixture({
      documentKind: 'imprint',
      themes: { '2026-05-08': { theme: '长'.repeat(60), level: 3 } },
    })
    const path = await save(input, 'pdf', 'long-title.pdf')
    const { stdout } = await run('pdftotext', ['-bbox', '-enc', 'UTF-8', path, '-'])
    const words = [
      ...stdout.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</g),
    ].map((m) => ({ box: m.slice(1, 5).map(Number), text: m[5] }))
    const seal = words.find((w) => w.text.includes('有意义'))
    const title = words.filter((w) => w.text.includes('长长长'))
    expect(seal).toBeDefined()
    expect(title.length).toBeGreaterThan(1)
    const [sx0, sy0, sx1, sy1] = seal!.box
    for (const { box } of title) {
      const [x0, y0, x1, y1] = box
      const overlaps = x0 < sx1 && x1 > sx0 && y0 < sy1 && y1 > sy0
      expect(overlaps, `title ${box} under the seal ${seal!.box}`).toBe(false)
    }
  })
})

describe('Word, converted by LibreOffice', () => {
  it('the report and the imprint open and hold their text in order', async () => {
    const report = await save(exportFixture(), 'word', 'report-word.docx')
    const imprint = await save(exportFixture({ documentKind: 'imprint' }), 'word', 'imprint-word.docx')
    await run(
      'soffice',
      [
        '--headless',
        `-env:UserInstallation=file://${dir}/lo-profile`,
        '--convert-to',
        'pdf',
        '--outdir',
        dir,
        report,
        imprint,
      ],
      { timeout: 120_000 },
    )
    expectInOrder((await pdfPages(join(dir, 'report-word.pdf'))).join('\n'), REPORT_ORDER)
    expect(await imageCount(join(dir, 'report-word.pdf'))).toBe(1)
    const imprintPages = await pdfPages(join(dir, 'imprint-word.pdf'))
    expectInOrder(imprintPages.join('\n'), [
      '我的印记',
      '2026年5月10日',
      '第40段',
      '2026年5月9日',
      '读书<b>不是粗体</b>',
      '纪念',
    ])
  }, 180_000)
})

describe('ZIP, tested by unzip', () => {
  it('one file per day, a themed day named after its theme, each file whole', async () => {
    for (const format of ['markdown', 'word', 'html'] as const) {
      const path = await save(exportFixture(), 'zip', `days-${format}.zip`, format)
      await run('unzip', ['-tq', path])
      const { stdout } = await run('unzip', ['-Z1', path])
      const ext = { markdown: 'md', word: 'docx', html: 'html' }[format]
      expect(stdout.trim().split('\n')).toEqual([
        `2026_5_10-时间记录与复盘.${ext}`,
        `2026_5_9-时间记录与复盘.${ext}`,
        `第一次半马训练-2026_5_8.${ext}`,
      ])
    }
    const { stdout: md } = await run('unzip', [
      '-p',
      join(dir, 'days-markdown.zip'),
      '2026_5_9-时间记录与复盘.md',
    ])
    expect(md).toContain('读书 \\<b\\>不是粗体\\</b\\>')
    expect(md).not.toContain('2026/5/10')
  })
})

describe('HTML, opened by Chromium with scripts off', () => {
  it('shows the records literally, in order, and carries no script', async () => {
    const path = await save(exportFixture(), 'html', 'report.html')
    const { stdout } = await run('node', [join(import.meta.dirname, 'testing/readHtmlPage.mjs'), path], {
      timeout: 60_000,
    })
    const { text, scripts, handlers } = JSON.parse(stdout) as {
      text: string
      scripts: number
      handlers: number
    }
    expect([scripts, handlers]).toEqual([0, 0])
    expect(text).not.toContain('alert(1)')
    expectInOrder(text, REPORT_ORDER)
  }, 90_000)
})
