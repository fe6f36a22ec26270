import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import type { ParseReply } from '@/core/assistant/types'
import { useAiParse } from './useAiParse'

const parseRecords = vi.fn<() => Promise<ParseReply>>()
const recordConflicts = vi.fn<() => Promise<{ conflicts?: unknown[] }>>()
const createRecords = vi.fn<(bodies: unknown[]) => Promise<{ success: boolean; message?: string }>>()
vi.mock('@/core/assistant/assistantClient', () => ({
  assistantClient: {
    parseRecords: () => parseRecords(),
    recordConflicts: () => recordConflicts(),
  },
}))
vi.mock('../api', () => ({ recordsApi: { createRecords: (bodies: unknown[]) => createRecords(bodies) } }))

const NOW = Date.parse('2026-09-10T00:00:00Z')

function panel(text = '昨晚写了日志') {
  const saved: string[][] = []
  const state = useAiParse({
    text: ref(text),
    date: ref('2026-09-05'),
    zone: ref('Asia/Shanghai'),
    library: ref(['学习']),
    onSaved: (dates) => saved.push(dates),
    confirm: async () => true,
    now: () => NOW,
  })
  return { state, saved }
}

const record = (content: string, start: string | null, end: string | null, extra = {}) => ({
  type: 'record' as const,
  data: { content, startTime: start, endTime: end },
  ...extra,
})

beforeEach(() => {
  setActivePinia(createPinia())
  parseRecords.mockReset()
  recordConflicts.mockReset()
  createRecords.mockReset()
})

describe('the AI parse panel', () => {
  it('writes the reply as draft lines, 待补充 for a missing time, and offers new tags unticked', async () => {
    parseRecords.mockResolvedValue({
      recordsOnly: true,
      items: [
        record('开会', null, null),
        record('写日志', '2026-09-05 23:30', '2026-09-06T00:30', { newSuggestedTags: ['学习/日 志'] }),
        { type: 'todo', data: { title: '买菜' } },
      ],
    })
    const { state } = panel()
    await state.parse()
    expect(state.draft.value).toBe('待补充-待补充 开会\n23:30-2026-09-06 00:30 写日志 #"学习/日 志"')
    expect(state.newTags.value).toEqual([{ name: '学习/日 志', ticked: false }])
    expect(state.lineCount.value).toBe(2)
  })

  it.each([
    ['31 items', { recordsOnly: true, items: Array.from({ length: 31 }, () => record('读书', null, null)) }],
    ['items that are not a list', { recordsOnly: true, items: 'x' as never }],
  ])('refuses a reply of %s as malformed', async (_name, reply) => {
    parseRecords.mockResolvedValue(reply as ParseReply)
    const { state } = panel()
    await state.parse()
    expect(state.message.value).toEqual({ kind: 'error', text: 'AI 返回格式异常，请重新解析' })
    expect(state.draft.value).toBe('')
  })

  it('refuses free text over 8000 characters before any request', async () => {
    const { state } = panel('字'.repeat(8001))
    await state.parse()
    expect(parseRecords).not.toHaveBeenCalled()
    expect(state.message.value?.text).toBe('一次最多解析 8000 字，请缩短描述后重试')
  })

  it('saves nothing when the conflict check does not answer one entry per record', async () => {
    recordConflicts.mockResolvedValue({ conflicts: [] })
    const { state } = panel()
    state.draft.value = '09:00-10:00 读书'
    await state.save()
    expect(createRecords).not.toHaveBeenCalled()
    expect(state.message.value?.text).toBe('未能完成重复检查，请重试；本次未保存')
  })

  it('saves all lines in one batch with their source, and reports the count and the dates', async () => {
    recordConflicts.mockResolvedValue({
      conflicts: [
        { index: 0, duplicate: false, count: 0 },
        { index: 1, duplicate: false, count: 0 },
      ],
    })
    createRecords.mockResolvedValue({ success: true })
    const { state, saved } = panel()
    state.draft.value = '09:00-10:00 读书 #学习 #外来\n2026-09-06 08:00-08:30 跑步'
    await state.save()
    expect(createRecords).toHaveBeenCalledTimes(1)
    expect(createRecords.mock.calls[0][0]).toEqual([
      expect.objectContaining({
        content: '读书',
        tags: ['学习'],
        startTime: '2026-09-05T01:00:00.000Z',
        originalText: '09:00-10:00 读书 #学习 #外来',
      }),
      expect.objectContaining({ content: '跑步', tags: [], images: [], todoId: null, captureLocation: null }),
    ])
    expect(saved).toEqual([['2026-09-05', '2026-09-06']])
    expect(state.draft.value).toBe('')
    expect(state.message.value?.text).toBe(
      '已保存2条普通时间记录。上方原文保留供核对，请勿再次发送同一批内容。',
    )
  })

  it('adds the network hint to a failure after the batch was sent', async () => {
    recordConflicts.mockResolvedValue({ conflicts: [{ index: 0, duplicate: false, count: 0 }] })
    createRecords.mockRejectedValue(new Error('Network Error'))
    const { state } = panel()
    state.draft.value = '09:00-10:00 读书'
    await state.save()
    expect(state.message.value?.text).toBe(
      'Network Error 如果是网络中断，请先刷新首页核对保存结果，避免重复记录。',
    )
    expect(state.draft.value).toBe('09:00-10:00 读书')
  })
})
