import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { i18n } from '@/core/i18n'
import PostComposer from './PostComposer.vue'

const uploadPictures = vi.fn()
const createPost = vi.fn()
vi.mock('../api', () => ({
  communityApi: {
    uploadPictures: (files: File[]) => uploadPictures(files),
    createPost: (input: unknown) => createPost(input),
  },
}))

const png = (name: string) => new File([new Uint8Array(8)], name, { type: 'image/png' })

function mountComposer(kind: 'discussion' | 'suggestion') {
  return mount(PostComposer, { props: { kind }, global: { plugins: [i18n] } })
}

async function choose(wrapper: ReturnType<typeof mountComposer>, files: File[]) {
  const input = wrapper.get<HTMLInputElement>('[data-testid="picture-input"]')
  Object.defineProperty(input.element, 'files', { value: files, configurable: true })
  await input.trigger('change')
}

let userId = 0

beforeEach(() => {
  // A fresh account per case, so no draft of an earlier case comes back.
  setActivePinia(createPinia())
  const auth = useAuthStore()
  auth.user = { id: ++userId, email: 'a@example.com' }
  auth.token = 'tok'
  uploadPictures.mockReset()
  createPost.mockReset()
  URL.createObjectURL = vi.fn(() => `blob:${Math.random()}`)
  URL.revokeObjectURL = vi.fn()
})

describe('the post form', () => {
  it('refuses a suggestion without the consent tick before any upload', async () => {
    const wrapper = mountComposer('suggestion')
    await wrapper.get('textarea').setValue('希望能导出周报')
    await choose(wrapper, [png('a.png')])
    await wrapper.get('form').trigger('submit')
    await flushPromises()
    expect(wrapper.get('[data-testid="composer-problem"]').text()).toBe('请确认此建议可以公开。')
    expect(uploadPictures).not.toHaveBeenCalled()
    expect(createPost).not.toHaveBeenCalled()
  })

  it.each([
    ['a sixth picture', Array.from({ length: 6 }, (_, i) => png(`${i}.png`)), '最多选择5张图片。'],
    [
      'a GIF',
      [new File([new Uint8Array(8)], 'a.gif', { type: 'image/gif' })],
      '仅支持 JPG、PNG、WebP，每张不超过5MB。',
    ],
  ])('refuses %s and keeps the pictures already chosen', async (_label, added, message) => {
    const wrapper = mountComposer('discussion')
    await choose(wrapper, [png('kept.png')])
    await choose(wrapper, added.slice(added.length > 1 ? 1 : 0))
    expect(wrapper.get('[data-testid="composer-problem"]').text()).toBe(message)
    expect(wrapper.findAll('.previews li')).toHaveLength(1)
  })

  it('uploads the pictures first, then creates the post with their ids and clears the form', async () => {
    uploadPictures.mockResolvedValue({ success: true, data: { assets: [{ id: 'f'.repeat(32) }] } })
    createPost.mockResolvedValue({ success: true, data: { post: { id: 1 } } })
    const wrapper = mountComposer('suggestion')
    await wrapper.get('textarea').setValue('  希望能导出周报  ')
    await choose(wrapper, [png('a.png')])
    await wrapper.get('input[type="checkbox"]').setValue(true)
    await wrapper.get('form').trigger('submit')
    await flushPromises()
    expect(createPost).toHaveBeenCalledWith({
      content: '希望能导出周报',
      assetIds: ['f'.repeat(32)],
      kind: 'suggestion',
      publicConsent: true,
    })
    expect(wrapper.emitted('published')).toHaveLength(1)
    expect((wrapper.get('textarea').element as HTMLTextAreaElement).value).toBe('')
    expect(wrapper.findAll('.previews li')).toHaveLength(0)
  })

  it('counts the text as the field limits it, so the counter reaches 2000/2000 when no more fits', async () => {
    const wrapper = mountComposer('discussion')
    const field = wrapper.get('textarea')
    expect(field.attributes('maxlength')).toBe('2000')
    // An emoji takes two of the field's 2000 places.
    await field.setValue('😀'.repeat(1000))
    expect(wrapper.get('.count').text()).toBe('2000/2000')
    await field.setValue('字'.repeat(1999))
    expect(wrapper.get('.count').text()).toBe('1999/2000')
  })

  it('gives back the typed text and chosen pictures when the form comes back', async () => {
    const first = mountComposer('discussion')
    await first.get('textarea').setValue('写到一半')
    await choose(first, [png('a.png')])
    first.unmount()
    const again = mountComposer('discussion')
    expect((again.get('textarea').element as HTMLTextAreaElement).value).toBe('写到一半')
    expect(again.findAll('.previews li')).toHaveLength(1)
    expect((mountComposer('suggestion').get('textarea').element as HTMLTextAreaElement).value).toBe('')
  })
})
