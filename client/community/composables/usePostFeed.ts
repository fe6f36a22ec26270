/**
 * One list of the community page: the public posts of a kind, or the member's own posts and
 * private feedback merged newest first. Every load takes a sequence number and the account scope;
 * only the latest load of the current account may store its result or error.
 */
import { computed, ref } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { failureText } from '@/core/api/failureText'
import { t } from '@/core/i18n'
import { communityApi, type CommunityPost, type PostKind, type PrivateFeedback } from '../api'
import { KIND_CURSOR_KEY_PREFIX, writeKey } from '../messageRules'

export type FeedMode = { scope: 'public'; kind: PostKind } | { scope: 'mine'; withDiscussions: boolean }
export type MineFilter = 'all' | 'discussion' | 'suggestion' | 'private-feedback'
export type CommunityTab = 'discussion' | 'feedback' | 'announcements' | 'messages'

/** The list a tab shows, or null for the tabs without one. */
export function feedModeFor(
  tab: CommunityTab,
  showMine: boolean,
  feedbackView: 'suggestions' | 'mine',
): FeedMode | null {
  if (tab === 'discussion')
    return showMine ? { scope: 'mine', withDiscussions: true } : { scope: 'public', kind: 'discussion' }
  if (tab !== 'feedback') return null
  // "My posts" is the discussion tab's toggle; here only the feedback view chooses.
  return feedbackView === 'mine'
    ? { scope: 'mine', withDiscussions: false }
    : { scope: 'public', kind: 'suggestion' }
}

export type FeedItem =
  | { key: string; type: 'post'; post: CommunityPost; createdAt: string }
  | { key: string; type: 'feedback'; feedback: PrivateFeedback; createdAt: string }

function refused(body: { success?: boolean; message?: string; error?: string } | undefined): Error | null {
  return body?.success === true ? null : new Error(body?.message || body?.error || t('community.failed'))
}

export function usePostFeed() {
  const auth = useAuthStore()
  const items = ref<FeedItem[]>([])
  const loading = ref(false)
  const error = ref('')
  const mode = ref<FeedMode>({ scope: 'public', kind: 'discussion' })
  const filter = ref<MineFilter>('all')
  let nextPostPage: number | null = 1
  let nextFeedbackPage: number | null = 1
  let sequence = 0

  const more = ref(false)
  const hasMore = computed(() => !loading.value && more.value)
  const reachedEnd = computed(() => mode.value.scope === 'public' && !more.value && items.value.length > 0)

  const shown = computed(() =>
    items.value.filter((item) => {
      if (mode.value.scope !== 'mine') return true
      if (item.type === 'post' && item.post.kind !== 'suggestion' && !mode.value.withDiscussions) return false
      if (filter.value === 'all') return true
      if (filter.value === 'private-feedback') return item.type === 'feedback'
      if (item.type !== 'post') return false
      const kind = item.post.kind === 'suggestion' ? 'suggestion' : 'discussion'
      return kind === filter.value
    }),
  )

  function merge(added: FeedItem[]): void {
    const known = new Set(items.value.map((item) => item.key))
    const fresh = added.filter((item) => !known.has(item.key))
    items.value = [...items.value, ...fresh].sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt))
  }

  async function loadPage(first: boolean): Promise<void> {
    const started = ++sequence
    const scope = auth.captureAccountScope()
    const current = mode.value
    if (first) {
      items.value = []
      nextPostPage = 1
      nextFeedbackPage = current.scope === 'mine' ? 1 : null
    }
    loading.value = true
    error.value = ''
    try {
      const added: FeedItem[] = []
      const postPage = nextPostPage
      const feedbackPage = nextFeedbackPage
      const [posts, feedback] = await Promise.all([
        postPage === null
          ? null
          : current.scope === 'public'
            ? communityApi.publicPosts(current.kind, postPage)
            : communityApi.myPosts(postPage),
        feedbackPage === null ? null : communityApi.feedbackList(feedbackPage),
      ])
      if (started !== sequence || !auth.isAccountScopeCurrent(scope)) return
      const failure = (posts && refused(posts)) || (feedback && refused(feedback))
      if (failure) throw failure
      if (posts) {
        for (const post of posts.data?.posts ?? [])
          added.push({ key: `post:${post.id}`, type: 'post', post, createdAt: post.createdAt })
        nextPostPage = posts.data?.nextPage ?? null
      }
      if (feedback && feedbackPage !== null) {
        for (const item of feedback.data?.feedbacks ?? [])
          added.push({
            key: `feedback:${item.id}`,
            type: 'feedback',
            feedback: item,
            createdAt: item.createdAt,
          })
        const total = Number(feedback.data?.pagination?.totalPages) || 0
        nextFeedbackPage = feedbackPage < total ? feedbackPage + 1 : null
      }
      merge(added)
      more.value = nextPostPage !== null || nextFeedbackPage !== null
      if (current.scope === 'public' && auth.user) {
        const newest = Math.max(0, ...items.value.map((item) => (item.type === 'post' ? item.post.id : 0)))
        if (newest > 0) writeKey(`${KIND_CURSOR_KEY_PREFIX}${current.kind}:${auth.user.id}`, String(newest))
      }
    } catch (failure) {
      if (started === sequence) error.value = failureText(failure, t('community.failed'))
    } finally {
      if (started === sequence) loading.value = false
    }
  }

  function show(next: FeedMode): Promise<void> {
    mode.value = next
    return loadPage(true)
  }

  function replacePost(post: CommunityPost): void {
    items.value = items.value.map((item) =>
      item.type === 'post' && item.post.id === post.id ? { ...item, post } : item,
    )
  }

  function cancel(): void {
    sequence++
    loading.value = false
  }

  return {
    items,
    shown,
    loading,
    error,
    mode,
    filter,
    hasMore,
    reachedEnd,
    show,
    reload: () => loadPage(true),
    loadMore: () => loadPage(false),
    replacePost,
    cancel,
  }
}
