import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import type { CommunityPost, PrivateFeedback } from '../api'
import { feedModeFor, usePostFeed } from './usePostFeed'

const myPosts = vi.fn()
const feedbackList = vi.fn()
const publicPosts = vi.fn()
vi.mock('../api', () => ({
  communityApi: {
    myPosts: (page: number) => myPosts(page),
    feedbackList: (page: number) => feedbackList(page),
    publicPosts: (kind: string, page: number) => publicPosts(kind, page),
  },
}))

const post = (id: number, kind: string, createdAt: string) =>
  ({ id, kind, createdAt, content: '', assets: [], mine: true }) as unknown as CommunityPost
const feedback = (id: number, createdAt: string) =>
  ({ id, createdAt, content: '', status: 'pending' }) as PrivateFeedback
const ok = <T>(data: T) => Promise.resolve({ success: true, data })

beforeEach(() => {
  setActivePinia(createPinia())
  const auth = useAuthStore()
  auth.user = { id: 1, email: 'a@example.com' }
  auth.token = 'tok'
  myPosts.mockReset()
  feedbackList.mockReset()
  publicPosts.mockReset()
})

describe('the community lists', () => {
  it('merges own posts and private feedback newest first and adds nothing twice on "load more"', async () => {
    myPosts
      .mockReturnValueOnce(
        ok({
          posts: [
            post(3, 'discussion', '2026-10-20T03:00:00Z'),
            post(2, 'suggestion', '2026-10-20T01:00:00Z'),
          ],
          nextPage: 2,
        }),
      )
      .mockReturnValueOnce(ok({ posts: [post(2, 'suggestion', '2026-10-20T01:00:00Z')], nextPage: null }))
    feedbackList
      .mockReturnValueOnce(
        ok({ feedbacks: [feedback(9, '2026-10-20T02:00:00Z')], pagination: { totalPages: 2 } }),
      )
      .mockReturnValueOnce(
        ok({ feedbacks: [feedback(8, '2026-10-19T02:00:00Z')], pagination: { totalPages: 2 } }),
      )
    const feed = usePostFeed()
    await feed.show({ scope: 'mine', withDiscussions: true })
    expect(feed.shown.value.map((item) => item.key)).toEqual(['post:3', 'feedback:9', 'post:2'])
    expect(feed.hasMore.value).toBe(true)
    await feed.loadMore()
    expect(feed.shown.value.map((item) => item.key)).toEqual(['post:3', 'feedback:9', 'post:2', 'feedback:8'])
    expect(feed.hasMore.value).toBe(false)

    feed.filter.value = 'private-feedback'
    expect(feed.shown.value.map((item) => item.key)).toEqual(['feedback:9', 'feedback:8'])
    feed.filter.value = 'suggestion'
    expect(feed.shown.value.map((item) => item.key)).toEqual(['post:2'])
  })

  it('leaves discussions out of "my feedback"', async () => {
    myPosts.mockReturnValue(
      ok({
        posts: [post(3, 'discussion', '2026-10-20T03:00:00Z'), post(2, 'suggestion', '2026-10-20T01:00:00Z')],
        nextPage: null,
      }),
    )
    feedbackList.mockReturnValue(ok({ feedbacks: [], pagination: { totalPages: 0 } }))
    const feed = usePostFeed()
    await feed.show({ scope: 'mine', withDiscussions: false })
    expect(feed.shown.value.map((item) => item.key)).toEqual(['post:2'])
  })

  it('drops a reply that arrives after another list was asked for', async () => {
    let answerDiscussions: (value: unknown) => void = () => {}
    publicPosts.mockImplementation((kind: string) =>
      kind === 'discussion'
        ? new Promise((resolve) => (answerDiscussions = resolve))
        : ok({ posts: [post(5, 'suggestion', '2026-10-20T03:00:00Z')], nextPage: null }),
    )
    const feed = usePostFeed()
    const late = feed.show({ scope: 'public', kind: 'discussion' })
    await feed.show({ scope: 'public', kind: 'suggestion' })
    answerDiscussions({
      success: true,
      data: { posts: [post(4, 'discussion', '2026-10-20T04:00:00Z')], nextPage: null },
    })
    await late
    expect(feed.shown.value.map((item) => item.key)).toEqual(['post:5'])
    expect(feed.reachedEnd.value).toBe(true)
  })

  it('shows the service refusal of a failed load', async () => {
    publicPosts.mockReturnValue(Promise.resolve({ success: false, message: '页码无效' }))
    const feed = usePostFeed()
    await feed.show({ scope: 'public', kind: 'discussion' })
    expect(feed.error.value).toBe('页码无效')
  })
})

describe('which list a tab shows', () => {
  it.each([
    ['discussion', false, 'suggestions', { scope: 'public', kind: 'discussion' }],
    ['discussion', true, 'suggestions', { scope: 'mine', withDiscussions: true }],
    ['feedback', false, 'suggestions', { scope: 'public', kind: 'suggestion' }],
    // The header's "my posts" toggle belongs to the discussion tab: public suggestions stay public.
    ['feedback', true, 'suggestions', { scope: 'public', kind: 'suggestion' }],
    ['feedback', false, 'mine', { scope: 'mine', withDiscussions: false }],
    ['feedback', true, 'mine', { scope: 'mine', withDiscussions: false }],
    ['announcements', true, 'mine', null],
    ['messages', false, 'suggestions', null],
  ] as const)('%s, my posts %s, feedback view %s', (tab, showMine, view, expected) => {
    expect(feedModeFor(tab, showMine, view)).toEqual(expected)
  })
})
