import type { MessageTree } from '../types'

export default {
  dayImage: {
    open: '오늘 타임라인 내보내기',
    title: '오늘 타임라인 내보내기',
    themes: '배경 테마',
    preview: '미리보기(휴대폰 9:16, 긴 하루는 자동으로 길어짐)',
    download: '이미지 다운로드',
    close: '닫기',
    failed: '이미지를 만들지 못했습니다. 다시 시도하세요.',
    theme: {
      light: '심플 화이트',
      dark: '다크 나이트',
      warm: '따뜻한 종이',
      aurora: '오로라 퍼플',
      ocean: '오션 블루',
      dotgrid: '모눈종이',
      neon: '네온 그라데이션',
    },
  },
} satisfies MessageTree
