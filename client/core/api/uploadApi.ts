import { apiClient } from './apiClient'
import type { ApiEnvelope } from './types'

export interface UploadedImage {
  /** Stored path such as /uploads/images/…; pass it through `getFullUrl` before display. */
  imagePath: string
  originalName: string
  size: number
}

export interface UploadImageOptions {
  /** Pins the upload to the account that started it. */
  token?: string
  signal?: AbortSignal
  timeout?: number
  /** What the picture is for: a captured moment's picture may be larger than a form's. */
  purpose?: 'capture'
}

export const uploadApi = {
  uploadImage(file: Blob, options: UploadImageOptions = {}): Promise<ApiEnvelope<UploadedImage>> {
    const form = new FormData()
    form.append('image', file)
    const path = options.purpose ? `/upload/image?purpose=${options.purpose}` : '/upload/image'
    return apiClient.post<UploadedImage>(path, form, {
      headers: options.token ? { Authorization: `Bearer ${options.token}` } : undefined,
      signal: options.signal,
      timeout: options.timeout,
    })
  },
  uploadImages(files: readonly Blob[]): Promise<ApiEnvelope> {
    const form = new FormData()
    for (const file of files) form.append('images', file)
    return apiClient.post('/upload/images', form)
  },
  deleteImage(imagePath: string): Promise<ApiEnvelope> {
    return apiClient.delete('/upload/image', { data: { imagePath } })
  },
}
