import { effectScope } from 'vue'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { useTagCompletion } from './composables/useTagCompletion'
import {
  completionCandidates,
  completionPlacement,
  completionQueryAt,
  createTagMemoryCache,
  createTagMemoryFeed,
  fallbackTagsFor,
  insertCompletion,
  MEMORY_REUSE_MS,
  normaliseTagText,
  suggestTags,
  tagLibraryOf,
  tagTextTokens,
  tagUseCounts,
  validSamples,
  type TagMemorySample,
} from './suggestions'

const sample = (text: string, tags: string[], at = 1): TagMemorySample => ({ text, tags, at })

describe('text normalisation and tokens', () => {
  it.each([
    ['  Write REPORT 10:30 #tag 写周报!! ', 'write report 写周报'],
    ['2026-03-02 会议 3.5h', '会议 h'],
    ['１０：３０ 写周报', '写周报'],
    ['#工作/周报', ''],
  ])('%j normalises to %j', (text, normalised) => {
    expect(normaliseTagText(text)).toBe(normalised)
  })

  it.each([
    ['写周报', ['写周', '周报']],
    ['a bc 写', ['bc']],
    ['read 读书', ['read', '读书']],
  ])('%s gives the tokens %j', (text, tokens) => {
    expect([...tagTextTokens(normaliseTagText(text))]).toEqual(tokens)
  })
})

describe('suggestions', () => {
  const library = ['工作', '工作/周报', '学习', '健康/跑步', '生活/家务', '阅读']

  it.each([
    {
      case: 'an exact earlier text offers its tag with score 10',
      text: '写周报',
      samples: [sample('写周报', ['工作/周报'])],
      expected: [['工作/周报', 10, 'memory']],
    },
    {
      case: 'a broad tag gives way to its descendant of the same score',
      text: '写周报',
      samples: [sample('写周报', ['工作', '工作/周报'])],
      expected: [['工作/周报', 10, 'memory']],
    },
    {
      case: 'numbers and full-width forms do not stop an exact match',
      text: '１０:３０ 写周报',
      samples: [sample('写周报 9:00', ['工作/周报'])],
      expected: [['工作/周报', 10, 'memory']],
    },
    {
      case: 'only the most recent exact text counts',
      text: '写总结',
      samples: [sample('写总结', ['学习'], 1), sample('写总结', ['工作'], 5)],
      expected: [['工作', 10, 'memory']],
    },
    {
      case: 'a similar text offers its tags with the similarity as score',
      text: '整理总结材料',
      samples: [sample('整理总结', ['工作'])],
      expected: [['工作', 0.75, 'memory']],
    },
    {
      case: 'a text sharing a single pair is not similar enough',
      text: '写总结',
      samples: [sample('写本周的总结', ['工作'])],
      expected: [],
    },
    {
      case: 'a text below the similarity threshold offers nothing',
      text: '整理总结材料今天下午完成',
      samples: [sample('整理总结', ['工作'])],
      expected: [],
    },
    {
      case: 'a library tag whose last level is in the text scores 0.55, below memory',
      text: '整理总结材料 跑步',
      samples: [sample('整理总结', ['工作'])],
      expected: [
        ['工作', 0.667, 'memory'],
        ['健康/跑步', 0.55, 'library'],
      ],
    },
    {
      case: 'equal scores: the more recent first, then deeper paths, then the name; three at most',
      text: '整理总结材料',
      samples: [
        sample('整理总结', ['学习'], 1),
        sample('整理总结', ['阅读'], 9),
        sample('整理总结', ['生活/家务', '健康/跑步'], 9),
      ],
      expected: [
        ['健康/跑步', 0.75, 'memory'],
        ['生活/家务', 0.75, 'memory'],
        ['阅读', 0.75, 'memory'],
      ],
    },
    {
      case: 'a tag already written as #tag is not offered again',
      text: '写周报 #工作/周报',
      samples: [sample('写周报', ['工作/周报', '学习'])],
      expected: [['学习', 10, 'memory']],
    },
    {
      case: 'a tag outside the library is never offered',
      text: '写总结',
      samples: [sample('写总结', ['旧标签'])],
      expected: [],
    },
    {
      case: 'a text with a line break gets none',
      text: '写周报\n明天',
      samples: [sample('写周报\n明天', ['工作'])],
      expected: [],
    },
    {
      case: 'a text too short after normalisation gets none',
      text: 'a 12:00',
      samples: [sample('a', ['工作'])],
      expected: [],
    },
  ])('$case', ({ text, samples, expected }) => {
    const result = suggestTags({ text, selectedTags: [], library, samples })
    expect(result.map((entry) => [entry.tag, Number(entry.score.toFixed(3)), entry.source])).toEqual(expected)
  })

  it('keeps at most three, best first', () => {
    const samples = [sample('写周报', ['工作/周报', '学习', '阅读', '生活/家务'], 2)]
    expect(suggestTags({ text: '写周报', selectedTags: [], library, samples })).toHaveLength(3)
  })

  it('ten chosen tags leave no room for suggestions', () => {
    const chosen = Array.from({ length: 10 }, (_, index) => `t${index}`)
    const samples = [sample('写周报', ['工作/周报'])]
    expect(suggestTags({ text: '写周报', selectedTags: chosen, library, samples })).toEqual([])
  })

  it('archived tags are never in the library, so never suggested', () => {
    const fromSettings = tagLibraryOf({ customTags: ['工作', '工作/周报', 3], archivedTags: ['工作/周报'] })
    expect(fromSettings).toEqual(['工作'])
    const samples = [sample('写周报', ['工作/周报'])]
    expect(suggestTags({ text: '写周报', selectedTags: [], library: fromSettings, samples })).toEqual([])
  })

  it.each([
    {
      case: 'library tags not chosen or written, without repeats, at most five',
      input: { text: '今天 #学习', selectedTags: ['工作'] },
      fallback: ['工作', '学习', '阅读', '阅读', '旧', '健康/跑步', '生活/家务', '工作/周报'],
      expected: ['阅读', '健康/跑步', '生活/家务', '工作/周报'],
    },
    { case: 'none with a line break', input: { text: 'a\nb' }, fallback: ['阅读'], expected: [] },
    { case: 'none when signed out', input: { signedIn: false }, fallback: ['阅读'], expected: [] },
    { case: 'none beside suggestions', input: { hasSuggestions: true }, fallback: ['阅读'], expected: [] },
  ])('fallback tags: $case', ({ input, fallback, expected }) => {
    const result = fallbackTagsFor({
      text: '',
      selectedTags: [],
      library,
      fallbackTags: fallback,
      signedIn: true,
      hasSuggestions: false,
      ...input,
    })
    expect(result).toEqual(expected)
  })
})

describe('tag memory', () => {
  it('keeps only well-formed samples among the first 300', () => {
    const samples = [
      sample('ok', ['a']),
      { text: 1, tags: [], at: 1 },
      { text: 'x', tags: [2], at: 1 },
      { text: 'x', tags: [], at: Number.POSITIVE_INFINITY },
      ...Array.from({ length: 400 }, (_, index) => sample(`s${index}`, [], index)),
    ]
    const kept = validSamples({ samples })
    expect(kept[0]).toEqual(sample('ok', ['a']))
    expect(kept).toHaveLength(297)
  })

  it('reuses a request for a minute per identity, then asks again', async () => {
    let clock = 0
    const fetcher = vi.fn(async (token: string) => [sample(token, [])])
    const cache = createTagMemoryCache(fetcher, () => clock)
    await cache.load('1|a')
    await cache.load('1|a')
    clock = MEMORY_REUSE_MS
    await cache.load('1|a')
    await cache.load('2|b')
    expect(fetcher.mock.calls.map((call) => call[0])).toEqual(['a', 'a', 'b'])
    await expect(cache.load(null)).resolves.toEqual([])
  })

  it('empties itself when a ninth identity would be added', async () => {
    const cache = createTagMemoryCache(async () => [])
    for (let user = 1; user <= 8; user += 1) await cache.load(`${user}|t`)
    expect(cache.size()).toBe(8)
    await cache.load('9|t')
    expect(cache.size()).toBe(1)
  })

  it('drops the result of a request still running when cleared, and forgets a failed one', async () => {
    let release!: () => void
    const fetcher = vi
      .fn<(token: string) => Promise<TagMemorySample[]>>()
      .mockImplementationOnce(
        () => new Promise((resolve) => (release = () => resolve([sample('old', ['x'])]))),
      )
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue([sample('fresh', ['y'])])
    const cache = createTagMemoryCache(fetcher)
    const running = cache.load('1|a')
    cache.clear()
    release()
    await expect(running).resolves.toEqual([])
    await expect(cache.load('1|a')).resolves.toEqual([])
    await expect(cache.load('1|a')).resolves.toEqual([sample('fresh', ['y'])])
  })

  it('a strip fetches at once for a new identity, 250 ms after typing, and drops a result of the old identity', async () => {
    vi.useFakeTimers()
    const replies = new Map<string, (samples: TagMemorySample[]) => void>()
    const cache = createTagMemoryCache(
      (token) => new Promise<TagMemorySample[]>((resolve) => replies.set(token, resolve)),
    )
    const received: TagMemorySample[][] = []
    const feed = createTagMemoryFeed({
      cache,
      onSamples: (samples) => received.push(samples),
      changeSources: [],
    })
    feed.setIdentity('1|a')
    expect(replies.has('a')).toBe(true)
    feed.setIdentity('2|b')
    replies.get('a')!([sample('A private', ['x'])])
    replies.get('b')!([sample('B', ['y'])])
    await vi.runAllTimersAsync()
    expect(received.flat().map((entry) => entry.text)).toEqual(['B'])

    replies.clear()
    feed.setText('写周')
    feed.setText('写周报')
    await vi.advanceTimersByTimeAsync(249)
    expect(replies.size).toBe(0)
    feed.refetch()
    expect(replies.has('b')).toBe(true)
    feed.dispose()
    vi.useRealTimers()
  })
})

describe('"#" completion', () => {
  const library = ['学习', '工具', '工作', '工程', 'Work/Plan']
  const records = [
    { tags: ['工作'] },
    { tags: ['ignored'], hierarchicalTags: [{ primary: '工作' }] },
    { tags: ['工具'] },
    { tags: ['归档了'] },
  ]
  const counts = tagUseCounts(records)

  it.each([
    ['完成 #工', 6, { hashIndex: 3, query: '工' }],
    ['完成 #', 4, { hashIndex: 3, query: '' }],
    ['#a #工 然后', 5, { hashIndex: 3, query: '工' }],
    ['完成 # 工', 6, null],
    ['完成 #工\n', 7, null],
    ['完成', 2, null],
  ])('%j with the caret at %i asks for %o', (text, caret, expected) => {
    expect(completionQueryAt(text, caret)).toEqual(expected)
  })

  it.each([
    ['工', ['工作', '工具', '工程']],
    ['wo', ['Work/Plan']],
    ['归档', []],
    ['', ['工作', '工具', '学习', '工程', 'Work/Plan']],
  ])('the query %j offers %j, most used first', (query, expected) => {
    expect(completionCandidates(query, library, counts)).toEqual(expected)
  })

  it('counts a record by its hierarchical paths, else by its plain tags', () => {
    const found = tagUseCounts([
      { hierarchicalTags: [{ primary: '工作', secondary: '周报' }], tags: ['工作'] },
    ])
    expect([...found]).toEqual([['工作/周报', 1]])
  })

  it.each([
    ['完成 #工', 6, 3, '工作', '完成 #工作 ', 7],
    ['写 #工 然后', 4, 2, '工具', '写 #工具  然后', 6],
  ])('choosing in %j inserts the tag and a blank', (text, caret, hashIndex, tag, result, newCaret) => {
    expect(insertCompletion(text, caret, hashIndex, tag)).toEqual({ text: result, caret: newCaret })
  })

  it.each([
    [
      'below the field',
      { left: 100, top: 100, bottom: 130, width: 300 },
      200,
      { left: 100, top: 136, width: 360 },
    ],
    [
      'above when it would pass the bottom',
      { left: 100, top: 500, bottom: 530, width: 300 },
      200,
      { left: 100, top: 294, width: 360 },
    ],
    [
      'kept 12 px from the right side',
      { left: 700, top: 100, bottom: 130, width: 90 },
      100,
      { left: 428, top: 136, width: 360 },
    ],
    [
      'narrowed on a small window',
      { left: 0, top: 100, bottom: 130, width: 90 },
      100,
      { left: 12, top: 136, width: 276 },
    ],
  ])('the list sits %s', (_case, field, height, expected) => {
    const viewport = _case.includes('small') ? { width: 300, height: 600 } : { width: 800, height: 600 }
    expect(completionPlacement(field, height, viewport)).toEqual(expected)
  })
})

describe('"#" completion on a field', () => {
  let field: HTMLTextAreaElement
  let scope: ReturnType<typeof effectScope>

  function attach() {
    field = document.createElement('textarea')
    field.setAttribute('role', 'textbox')
    document.body.append(field)
    scope = effectScope()
    const completion = scope.run(() =>
      useTagCompletion({ library: () => ['学习', '工具', '工作'], records: () => [{ tags: ['工作'] }] }),
    )!
    completion.attach(field)
    field.focus()
    return completion
  }

  function type(text: string) {
    field.value = text
    field.setSelectionRange(text.length, text.length)
    field.dispatchEvent(new Event('input'))
  }

  function key(name: string) {
    const event = new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true })
    field.dispatchEvent(event)
    return event
  }

  afterEach(() => {
    scope.stop()
    field.remove()
  })

  it('typing "#工" opens the list; Arrow Down and Enter write the chosen tag and a blank', () => {
    attach()
    type('完成 #工')
    const list = document.getElementById(field.getAttribute('aria-controls')!)!
    expect(list.getAttribute('role')).toBe('listbox')
    expect(list.id).toMatch(/^qz-tag-completion-\d+$/)
    expect([...list.children].map((option) => option.textContent)).toEqual(['# 工作', '# 工具'])
    expect(field.getAttribute('aria-expanded')).toBe('true')

    key('ArrowDown')
    key('ArrowDown')
    const enter = key('Enter')
    expect(enter.defaultPrevented).toBe(true)
    expect(field.value).toBe('完成 #工具 ')
    expect(field.selectionStart).toBe(7)
    expect(list.hidden).toBe(true)
  })

  it('a blank after the hash closes the list, and Escape closes it without changing the text', () => {
    attach()
    type('完成 #')
    const list = document.getElementById(field.getAttribute('aria-controls')!)!
    expect(list.hidden).toBe(false)
    key('Escape')
    expect(list.hidden).toBe(true)
    type('完成 # ')
    expect(list.hidden).toBe(true)
    expect(field.value).toBe('完成 # ')
  })

  it('ignores keys while an input method composes, and gives the field its own attributes back when detached', () => {
    const completion = attach()
    type('#工')
    field.dispatchEvent(new Event('compositionstart'))
    const enter = key('Enter')
    expect(enter.defaultPrevented).toBe(false)
    expect(field.value).toBe('#工')
    completion.detach()
    expect(field.getAttribute('role')).toBe('textbox')
    expect(field.hasAttribute('aria-controls')).toBe(false)
    expect(document.querySelector('[role="listbox"]')).toBeNull()
  })
})
