import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { i18n } from '@/core/i18n'
import type { ThreadMessage } from '../api'
import FeedbackItem from './FeedbackItem.vue'

const thread = vi.fn()
vi.mock('../api', () => ({
  communityApi: { thread: (id: number, page: number) => thread(id, page) },
}))

const message = (id: number, authorRole: string, content: string): ThreadMessage => ({
  id,
  authorRole,
  content,
  createdAt: '2026-10-20T03:00:00Z',
})
const feedback = {
  id: 7,
  content: '导出的文件打不开，请帮忙看看',
  createdAt: '2026-10-20T03:00:00Z',
  status: 'processing',
}

beforeEach(() => {
  setActivePinia(createPinia())
  const auth = useAuthStore()
  auth.user = { id: 1, email: 'a@example.com' }
  auth.token = 'tok'
  thread.mockReset()
})

describe('a private feedback thread', () => {
  it('heads the item with its kind and who reads it, joined by a middle dot, and its status', () => {
    thread.mockResolvedValue({ success: true, data: { feedback, messages: [], nextPage: null } })
    const wrapper = mount(FeedbackItem, { props: { feedback }, global: { plugins: [i18n] } })
    expect(wrapper.get('.feedback-head').text()).toBe('私密反馈 · 仅你和管理员可见处理中')
  })

  it('puts older pages before the newer one and shows a message the pages share once', async () => {
    // A message written between the two loads pushes the page boundary back by one.
    thread
      .mockResolvedValueOnce({
        success: true,
        data: {
          feedback,
          messages: [message(3, 'admin', '已收到'), message(4, 'user', '谢谢')],
          nextPage: 2,
        },
      })
      .mockResolvedValueOnce({
        success: true,
        data: {
          feedback,
          messages: [message(2, 'user', '补充一下'), message(3, 'admin', '已收到')],
          nextPage: null,
        },
      })
    const wrapper = mount(FeedbackItem, { props: { feedback }, global: { plugins: [i18n] } })
    await wrapper.get('[data-testid="thread-toggle"]').trigger('click')
    await flushPromises()
    await wrapper.get('button.link:not([data-testid])').trigger('click')
    await flushPromises()
    expect(thread).toHaveBeenLastCalledWith(7, 2)
    expect(wrapper.findAll('.thread-message').map((li) => li.text())).toEqual([
      '我补充一下',
      '管理员已收到',
      '我谢谢',
    ])
    expect(wrapper.text()).not.toContain('更早的对话')
  })
})
