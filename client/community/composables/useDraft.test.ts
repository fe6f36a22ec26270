import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { DRAFT_KEY_PREFIX, useDraft } from './useDraft'

beforeEach(() => {
  sessionStorage.clear()
  setActivePinia(createPinia())
  const auth = useAuthStore()
  auth.user = { id: 1, email: 'a@example.com' }
  auth.token = 'tok'
})

describe('community drafts', () => {
  it('keep typed text per form and per account, and forget it once emptied', () => {
    const auth = useAuthStore()
    const post = useDraft(() => 'post:discussion')
    const comment = useDraft(() => 'comment:7')
    post.value = '还没写完的想法'
    comment.value = '一条评论'
    expect(useDraft(() => 'post:discussion').value).toBe('还没写完的想法')
    expect(sessionStorage.getItem(`${DRAFT_KEY_PREFIX}1:post:discussion`)).toBe('还没写完的想法')

    auth.user = { id: 2, email: 'b@example.com' }
    expect(post.value).toBe('')
    auth.user = { id: 1, email: 'a@example.com' }
    expect(post.value).toBe('还没写完的想法')

    post.value = ''
    expect(sessionStorage.getItem(`${DRAFT_KEY_PREFIX}1:post:discussion`)).toBeNull()
    expect(comment.value).toBe('一条评论')
  })
})
