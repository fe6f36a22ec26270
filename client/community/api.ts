/**
 * The community's endpoints: posts with pictures, likes and comments, private feedback with its
 * thread, and the member's notices. Each function returns the reply body unchanged.
 */
import { apiClient } from '@/core/api/apiClient'
import type { ApiEnvelope } from '@/core/api/types'

export type PostKind = 'discussion' | 'suggestion'
export type PostStatus = 'pending' | 'published' | 'rejected' | 'hidden'
export type FeedbackStatus = 'pending' | 'processing' | 'resolved' | 'closed'

export interface CommunityPost {
  id: number
  revision: number
  kind: string
  content: string
  assets: { id: string }[]
  authorName: string
  authorAvatar?: string | null
  authorLevel?: number | null
  createdAt: string
  mine: boolean
  liked: boolean
  likeCount: number
  commentCount: number
  status: PostStatus | string
}

export interface CommunityComment {
  id: number
  content: string
  authorName: string
  authorAvatar?: string | null
  authorLevel?: number | null
  createdAt: string
  replyToId?: number | null
  replyToName?: string | null
  status?: string
}

export interface PrivateFeedback {
  id: number
  content: string
  createdAt: string
  updatedAt?: string
  status: FeedbackStatus | string
  images?: unknown[]
}

export interface ThreadMessage {
  id: number
  authorRole: 'admin' | 'user' | string
  content: string
  createdAt: string
}

export interface CommunityMessage {
  eventId?: number | null
  id: number
  kind: 'interaction' | 'private-feedback' | string
  eventKind?: 'comment' | 'reply' | 'feedback-reply' | string | null
  actorName?: string | null
  postId?: number | null
  feedbackId?: number | null
  reply?: string | null
  updatedAt: string
  unread?: boolean
}

export interface PostPage {
  posts: CommunityPost[]
  nextPage: number | null
}

const postPath = (id: number) => `/community/posts/${encodeURIComponent(String(id))}`
const threadPath = (id: number) => `/feedback/${encodeURIComponent(String(id))}/thread`

export const communityApi = {
  access(): Promise<ApiEnvelope<{ canAccess: boolean; isStaff?: boolean }>> {
    return apiClient.get('/community/access')
  },
  publicPosts(kind: PostKind, page: number): Promise<ApiEnvelope<PostPage>> {
    return apiClient.get('/community/posts', { params: { scope: 'public', status: 'published', kind, page } })
  },
  myPosts(page: number): Promise<ApiEnvelope<PostPage>> {
    return apiClient.get('/community/posts', { params: { scope: 'mine', page } })
  },
  post(id: number): Promise<ApiEnvelope<CommunityPost>> {
    return apiClient.get(postPath(id))
  },
  like(id: number, liked: boolean): Promise<ApiEnvelope<{ liked: boolean; likeCount: number }>> {
    return apiClient.put(`${postPath(id)}/like`, { liked })
  },
  comments(
    id: number,
    page: number,
  ): Promise<ApiEnvelope<{ comments: CommunityComment[]; nextPage: number | null; commentCount: number }>> {
    return apiClient.get(`${postPath(id)}/comments`, { params: { page } })
  },
  writeComment(
    id: number,
    content: string,
    replyToId: number | null,
  ): Promise<ApiEnvelope<CommunityComment>> {
    return apiClient.post(`${postPath(id)}/comments`, { content, replyToId })
  },
  uploadPictures(files: File[]): Promise<ApiEnvelope<{ assets: { id: string }[] }>> {
    const form = new FormData()
    for (const file of files) form.append('images', file, file.name)
    return apiClient.post('/community/images', form, { timeout: 60_000 })
  },
  picture(id: string): Promise<Blob> {
    return apiClient.get(`/community/images/${encodeURIComponent(id)}`, {
      responseType: 'blob',
    }) as unknown as Promise<Blob>
  },
  createPost(input: {
    content: string
    assetIds: string[]
    kind: PostKind
    publicConsent: boolean
  }): Promise<ApiEnvelope<{ post: CommunityPost }>> {
    return apiClient.post('/community/posts', input)
  },
  messages(): Promise<ApiEnvelope<{ messages: CommunityMessage[]; cursor: string | null }>> {
    return apiClient.get('/community/messages')
  },
  markRead(ids: number[]): Promise<ApiEnvelope<unknown>> {
    return apiClient.post('/community/messages/read', { ids })
  },
  markAllRead(): Promise<ApiEnvelope<{ readAt?: string }>> {
    return apiClient.post('/community/messages/read-all', {})
  },
  activity(
    params: { discussionAfter?: number; suggestionAfter?: number } = {},
  ): Promise<ApiEnvelope<{ unreadMessages: number; newDiscussions?: number; newSuggestions?: number }>> {
    return apiClient.get('/community/activity', { params })
  },
  sendFeedback(content: string): Promise<ApiEnvelope<{ feedback: PrivateFeedback }>> {
    return apiClient.post('/feedback', { content })
  },
  feedbackList(
    page: number,
  ): Promise<ApiEnvelope<{ feedbacks: PrivateFeedback[]; pagination: { totalPages: number } }>> {
    return apiClient.get('/feedback', { params: { page, limit: 20 } })
  },
  thread(
    id: number,
    page: number,
  ): Promise<ApiEnvelope<{ feedback: PrivateFeedback; messages: ThreadMessage[]; nextPage: number | null }>> {
    return apiClient.get(threadPath(id), { params: { page } })
  },
  reply(
    id: number,
    content: string,
  ): Promise<ApiEnvelope<{ feedback: PrivateFeedback; messages: ThreadMessage[]; nextPage: number | null }>> {
    return apiClient.post(threadPath(id), { content })
  },
}
