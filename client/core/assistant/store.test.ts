import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { failureOf } from './cards'
import { ASSISTANT_ENABLED_KEY, useAssistantStore } from './store'
import type { ParseReply } from './types'
import { installAssistantWriters, type AssistantWriters } from './writers'

const parse = vi.fn<(text: string) => Promise<ParseReply>>()
vi.mock('./assistantClient', () => ({ assistantClient: { parse: (text: string) => parse(text) } }))

function fakeWriters(library: string[] = []) {
  const calls: string[] = []
  const writers: AssistantWriters = {
    library: () => library,
    addTags: vi.fn(async (paths: string[]) => void calls.push(`tags ${paths.join(',')}`)),
    saveRecord: vi.fn(async (body) => void calls.push(`record ${body.content} ${body.startTime}`)),
    saveTodo: vi.fn(async (body) => void calls.push(`todo ${body.title}`)),
    toInstant: (wall) => new Date(`${wall}:00+08:00`).toISOString(),
    context: () => ({ referenceDate: '2026-11-05', timeZone: 'Asia/Shanghai', now: '2026-11-05T04:00:00Z' }),
    announceTodoChange: vi.fn(() => void calls.push('announce')),
  }
  installAssistantWriters(writers)
  return { writers, calls }
}

const lastText = (store: ReturnType<typeof useAssistantStore>) => {
  const texts = store.messages.filter((m) => m.kind === 'text')
  return texts[texts.length - 1]
}

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  parse.mockReset()
})

describe('the assistant store', () => {
  it('confirming all saves the cards it can and counts the record without times as skipped', async () => {
    const { calls } = fakeWriters()
    parse.mockResolvedValue({
      items: [
        { type: 'record', data: { content: '开会' }, typeCertainty: 'explicit' },
        {
          type: 'todo',
          data: { title: '健身', taskDate: '2026-11-05', dueTime: '15:00' },
          typeCertainty: 'explicit',
        },
      ],
    })
    const store = useAssistantStore()
    store.input = '上午开了两小时会，下午三点要去健身'
    await store.send()
    const cards = store.messages.find((m) => m.kind === 'cards')!
    await store.confirmAll(cards.id)
    expect(calls).toEqual(['todo 健身', 'announce'])
    expect(lastText(store)).toMatchObject({
      text: '已记录 1 条，1 条因缺少时间未记录，可改成待办或补充时间后重试',
    })
    expect(cards.kind === 'cards' && cards.cards.map((c) => c.status)).toEqual(['pending', 'confirmed'])
  })

  it('adds a new three-level tag with the ancestors the user lacks in one save, before the record', async () => {
    const { calls } = fakeWriters(['工作'])
    parse.mockResolvedValue({
      items: [
        {
          type: 'record',
          data: { content: '写代码', startTime: '2026-11-05 09:00', endTime: '2026-11-05 10:00' },
          typeCertainty: 'explicit',
          newSuggestedTags: ['工作/项目A/开发'],
        },
      ],
    })
    const store = useAssistantStore()
    store.input = '9点到10点写代码 #工作/项目A/开发'
    await store.send()
    const cards = store.messages.find((m) => m.kind === 'cards')!
    if (cards.kind !== 'cards') throw new Error('no cards')
    await store.confirmCard(cards.id, cards.cards[0].id)
    expect(calls).toEqual(['tags 工作/项目A,工作/项目A/开发', 'record 写代码 2026-11-05T01:00:00.000Z'])
    expect(lastText(store)).toMatchObject({ text: '✅ 已记录到时间记录' })
  })

  it('offers a retry after a 504 that resends without a new user bubble', async () => {
    fakeWriters()
    parse.mockRejectedValueOnce(Object.assign(new Error('x'), { response: { status: 504, data: {} } }))
    parse.mockResolvedValueOnce({ reply: '好的' })
    const store = useAssistantStore()
    store.input = '明天下午3点开会'
    await store.send()
    const failed = lastText(store)
    expect(failed).toMatchObject({ retryText: '明天下午3点开会' })
    expect(failed.kind === 'text' && failed.text).toContain('AI 这次没能在限时内答完')
    await store.send(failed.kind === 'text' ? failed.retryText : '')
    expect(parse).toHaveBeenCalledTimes(2)
    expect(store.messages.filter((m) => m.kind === 'text' && m.role === 'user')).toHaveLength(1)
  })

  it('switching off closes the panel and is remembered', () => {
    const store = useAssistantStore()
    store.open()
    store.setEnabled(false)
    expect(store.isOpen).toBe(false)
    expect(localStorage.getItem(ASSISTANT_ENABLED_KEY)).toBe('false')
  })
})

describe('failures of a parse', () => {
  it.each([
    [
      'a 400 with the service message',
      { response: { status: 400, data: { message: '太长了' } } },
      { message: '太长了' },
      false,
    ],
    ['a 429 without one', { response: { status: 429, data: {} } }, { key: 'failed' }, false],
    ['a 504', { response: { status: 504, data: {} } }, { key: 'timeout' }, true],
    ['AI_TIMEOUT', { code: 'AI_TIMEOUT' }, { key: 'timeout' }, true],
    ['a network error', { message: 'Network Error' }, { key: 'timeout' }, true],
    ['no status', { message: 'boom' }, { key: 'failed' }, true],
    ['a 500', { response: { status: 500, data: { message: 'x' } } }, { key: 'failed' }, true],
    [
      'a 403 with a message',
      { response: { status: 403, data: { message: '不行' } } },
      { message: '不行' },
      true,
    ],
  ])('%s', (_name, error, text, retry) => {
    expect(failureOf(error)).toEqual({ text, retry })
  })
})
