import { marked } from 'marked'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { buildDayGroups, recordPieces } from './dayGroups'
import { dayFileName, defaultFileName, runExport } from './exporter'
import { exportFixture } from './fixture'
import { imprintDocument } from './imprintHtml'
import { reportDocument } from './reportHtml'
import { ExportCancelled, ExportError } from './types'

async function text(blob: Blob): Promise<string> {
  return new TextDecoder().decode(await blob.arrayBuffer())
}

describe('day groups', () => {
  it('puts days newest first, each record on its day in the account zone, split at midnight', () => {
    const input = exportFixture({
      timeRecords: [
        ...exportFixture().timeRecords,
        // 23:30 on 10 May to 00:45 on 11 May in Shanghai.
        {
          id: 9,
          start_time: '2026-05-10T15:30:00.000Z',
          end_time: '2026-05-10T16:45:00.000Z',
          content: '熬夜',
          tags: [],
        },
      ],
    })
    const groups = buildDayGroups(input)
    expect(groups.map((g) => g.key)).toEqual(['2026/5/11', '2026/5/10', '2026/5/9', '2026/5/8'])
    expect(groups[0].pieces.map((p) => [p.startText, p.endText, p.minutes])).toEqual([['00:00', '00:45', 45]])
    expect(groups[1].pieces.map((p) => [p.startText, p.endText, p.minutes])).toEqual([
      ['14:00', '15:00', 60],
      ['23:30', '24:00', 30],
    ])
    expect(groups[3].theme?.theme).toBe('第一次半马训练')
  })

  it('reads a review dated by a timestamp on its local day and tolerates unreadable times', () => {
    const input = exportFixture({
      reviews: [{ ...exportFixture().reviews[0], date: '2026-05-08T17:00:00.000Z' }],
      timeRecords: [{ id: 5, start_time: 'nonsense', end_time: '', content: 'x', tags: [] }],
    })
    expect(buildDayGroups(input).map((g) => g.key)).toEqual(['2026/5/9'])
    expect(
      recordPieces(
        {
          id: 1,
          start_time: '2026-05-09T01:00:00Z',
          end_time: '2026-05-09T00:00:00Z',
          content: '',
          tags: [],
        },
        'Asia/Shanghai',
      )[0].minutes,
    ).toBe(0)
  })
})

describe('documents', () => {
  it('Markdown lists 10 May first and keeps markup in records literal', async () => {
    const file = await runExport(exportFixture(), 'markdown')
    expect(file.fileName).toBe('时间记录与复盘-2026-05-08 ~ 2026-05-10.md')
    const md = await text(file.blob)
    expect(md.indexOf('## 2026/5/10')).toBeLessThan(md.indexOf('## 2026/5/9'))
    expect(md).toContain('## 第一次半马训练（2026/5/8）')
    expect(md).toContain('*第一次半马训练 · 纪念*')
    expect(md).toContain('- **09:00 - 10:30** (90分钟)')
    expect(md).toContain('标签: `学习`, `阅读`')
    expect(md).toContain('**当日总时长**: 1小时30分钟')
    const html = marked.parse(md, { async: false })
    // Rendered, the record's text shows "<b>" as characters, never as a bold element.
    expect(html).toContain('读书 &lt;b&gt;不是粗体&lt;/b&gt;')
    expect(html).not.toMatch(/<b>不是粗体/)
    expect(md).not.toContain('alert(1)')
  })

  it('JSON carries every record and review with rounded minutes', async () => {
    const data = JSON.parse(await text((await runExport(exportFixture(), 'json')).blob))
    expect(data.exportInfo).toEqual({
      exportTime: '2026/5/11 08:00:00',
      dateRange: '2026-05-08 ~ 2026-05-10',
      totalRecords: 3,
      totalReviews: 2,
    })
    expect(data.timeRecords[0]).toMatchObject({
      id: 1,
      date: '2026/5/9',
      duration: 90,
      content: '读书 <b>不是粗体</b>',
    })
    expect(data.reviews).toHaveLength(2)
  })

  it('HTML of both layouts escapes record text and sanitises reviews', () => {
    for (const html of [
      reportDocument(exportFixture()),
      imprintDocument(exportFixture({ documentKind: 'imprint' })),
    ]) {
      expect(html).toContain('读书 &lt;b&gt;不是粗体&lt;/b&gt;')
      expect(html).toContain('写周报 &amp; 整理')
      expect(html).not.toMatch(/<script|onclick|alert\(1\)/)
    }
    const imprint = imprintDocument(exportFixture({ documentKind: 'imprint' }))
    expect(imprint).toContain('我的印记')
    expect(imprint.indexOf('2026年5月10日')).toBeLessThan(imprint.indexOf('2026年5月9日'))
  })

  it('an imprint day without records has no timeline and one without a review says so', () => {
    const noRecords = imprintDocument(
      exportFixture({
        documentKind: 'imprint',
        timeRecords: [],
        reviews: exportFixture().reviews.slice(0, 1),
      }),
    )
    expect(noRecords).not.toContain('当天时间线')
    expect(noRecords).not.toContain('class="qz-imprint-cover"')
    const noReview = imprintDocument(
      exportFixture({
        documentKind: 'imprint',
        reviews: [],
        timeRecords: exportFixture().timeRecords.slice(0, 1),
      }),
    )
    expect(noReview).toContain('这一天尚未留下正文。')
    expect(noReview).toContain('当天时间线 · 1 条 · 1 小时 30 分钟')
  })
})

describe('file names', () => {
  beforeEach(() => {
    vi.useFakeTimers()
    vi.setSystemTime(new Date('2026-05-11T02:00:00Z'))
  })
  afterEach(() => vi.useRealTimers())

  it('names the ZIP by today in the account zone and a themed day after its theme', () => {
    const input = exportFixture()
    expect(defaultFileName(input, 'zip')).toBe('2026-05-08 ~ 2026-05-10批量导出-2026_5_11.zip')
    expect(defaultFileName({ ...input, documentKind: 'imprint' }, 'pdf')).toBe(
      '印记-2026-05-08 ~ 2026-05-10.pdf',
    )
    const groups = buildDayGroups(input)
    expect(groups.map((g) => dayFileName(input, g, 'word'))).toEqual([
      '2026_5_10-时间记录与复盘.docx',
      '2026_5_9-时间记录与复盘.docx',
      '第一次半马训练-2026_5_8.docx',
    ])
    const slashTheme = { ...input, themes: { '2026-05-08': { theme: 'a/b:c', level: 0 } } }
    expect(dayFileName(slashTheme, buildDayGroups(slashTheme)[2], 'markdown')).toBe('a_b_c-2026_5_8.md')
  })

  it.each([
    ['a theme of 300 letters', 'T'.repeat(300), /^T+-2026_5_8\.md$/],
    ['a theme climbing out of the archive', '../../etc/passwd', /^\.\._\.\._etc_passwd-2026_5_8\.md$/],
    // 168 code units are left for the theme: a cut there would keep half of the first moon.
    ['a long theme of emoji', `${'日'.repeat(167)}${'🌙'.repeat(20)}`, /^日{167}-2026_5_8\.md$/],
  ])(
    'a day named after %s stays inside the archive, at most 180 characters, with its extension',
    (_, theme, name) => {
      const input = exportFixture({ themes: { '2026-05-08': { theme, level: 1 } } })
      const file = dayFileName(input, buildDayGroups(input)[2], 'markdown')
      expect(file).toMatch(name)
      expect(file.length).toBeLessThanOrEqual(180)
      expect(file).not.toMatch(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])/)
    },
  )

  it('a long name given by the caller keeps its extension', async () => {
    const file = await runExport(exportFixture(), 'markdown', { fileName: `${'印记'.repeat(100)}.md` })
    expect(file.fileName).toHaveLength(180)
    expect(file.fileName.endsWith('.md')).toBe(true)
  })
})

describe('hostile texts', () => {
  const hostile = (content: string, tags: string[] = []) =>
    exportFixture({
      timeRecords: [
        {
          id: 1,
          start_time: '2026-05-09T01:00:00.000Z',
          end_time: '2026-05-09T02:00:00.000Z',
          content,
          tags,
        },
      ],
      reviews: [],
      themes: {},
    })

  it.each([
    ['a list item', '- 不是列表', '- 不是列表'],
    ['a numbered item', '1. 不是编号', '1. 不是编号'],
    ['an underline making the time a heading', '===', '==='],
    ['a rule making the time a heading', '---', '---'],
    ['a link to a script', '[点我](javascript:alert(1))', '[点我](javascript:alert(1))'],
    ['markup', '<img src=x onerror=alert(1)>', '<img src=x onerror=alert(1)>'],
  ])('a record whose text reads as %s stays that text in Markdown', async (_, content, shown) => {
    const rendered = async (input: ReturnType<typeof hostile>) => {
      const md = await text((await runExport(input, 'markdown')).blob)
      return new DOMParser().parseFromString(marked.parse(md, { async: false }), 'text/html').body
    }
    const tagsOf = (body: HTMLElement) => [...body.querySelectorAll('*')].map((el) => el.tagName)
    const plain = await rendered(hostile('平常'))
    const body = await rendered(hostile(content))
    // The same elements as for a plain word: no list, heading, link or picture of its own.
    expect(tagsOf(body)).toEqual(tagsOf(plain))
    expect(body.querySelector('li')?.textContent).toContain(shown)
  })

  it('tags holding backticks stay whole code spans in Markdown', async () => {
    const tags = ['`tick`', 'a``b', 'plain']
    const md = await text((await runExport(hostile('x', tags), 'markdown')).blob)
    const doc = new DOMParser().parseFromString(marked.parse(md, { async: false }), 'text/html')
    expect([...doc.querySelectorAll('code')].map((code) => code.textContent)).toEqual(tags)
  })

  it('the review HTML inside the JSON passes the sanitiser', async () => {
    const input = exportFixture({
      reviews: [
        {
          ...exportFixture().reviews[0],
          content:
            '<p onclick="x()">正文</p><img src=x onerror="alert(2)"><a href="javascript:alert(3)">链接</a>',
        },
      ],
    })
    const data = JSON.parse(await text((await runExport(input, 'json')).blob))
    expect(data.reviews[0].content).toContain('正文')
    expect(data.reviews[0].content).not.toMatch(/onclick|onerror|javascript:/)
  })

  it.each([
    ['/uploads/river.jpg', 'https://svc.example/uploads/river.jpg'],
    ['uploads/river.jpg', 'https://svc.example/uploads/river.jpg'],
    ['/avatars/me.png', 'https://svc.example/avatars/me.png'],
    ['https://elsewhere.example/a.png', 'https://elsewhere.example/a.png'],
  ])('a review picture at %s reads %s in Markdown', async (src, address) => {
    const input = exportFixture({
      assetOrigin: 'https://svc.example',
      reviews: [{ ...exportFixture().reviews[0], content: `<p><img src="${src}" alt="图"></p>` }],
    })
    const md = await text((await runExport(input, 'markdown')).blob)
    expect(md).toContain(`![图](${address})`)
  })
})

describe('failures', () => {
  it('a failing PDF font load is reported as the PDF failure; a cancel stays a cancel', async () => {
    const failing = runExport(exportFixture(), 'pdf', {
      loadFont: () => Promise.reject(new Error('offline')),
    })
    await expect(failing).rejects.toThrow(ExportError)
    await expect(failing).rejects.toThrow('PDF导出失败，请重试')
    const controller = new AbortController()
    controller.abort()
    await expect(runExport(exportFixture(), 'zip', { signal: controller.signal })).rejects.toThrow(
      ExportCancelled,
    )
    await expect(runExport(exportFixture(), 'zip', { zipFormat: 'pdf' as never })).rejects.toThrow(
      '不支持的批量导出格式: pdf',
    )
  })
})
