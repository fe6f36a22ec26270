import type { MessageTree } from '../types'

export default {
  downloads: {
    loading: '최신 다운로드 정보를 가져오는 중',
    title: '앱 다운로드 및 설치',
    failed: '다운로드 정보를 사용할 수 없습니다',
    retry: '다시 시도',
    format: '다운로드 정보 형식이 올바르지 않습니다',
    invalid: '다운로드 항목이 유효하지 않습니다',
    version: '버전 {version}',
    loadingVersion: '버전을 가져오는 중…',
    platformUnavailable: '이 플랫폼의 다운로드 정보가 아직 없습니다',
    note: '각 앱은 따로 업데이트됩니다. 웹 버전의 번호가 같은 버전의 설치 파일이 있다는 뜻은 아닙니다.',
    checksums: 'SHA-256 체크섬 보기',
    macHint: 'macOS 12+ · Intel / Apple 실리콘 공용',
    macNote: '공증되지 않음 · 설치 전에 안내를 읽어 주세요',
    winHint: 'x64 설치 파일 · WebView2 런타임 필요',
    winNote: '서명되지 않음 · 설치 전에 안내를 읽어 주세요',
    iosHint: '기존 스토어 항목을 이용하며 호환성은 스토어 기준입니다',
    androidHint: 'Android 7.0+ · 공개된 APK',
    androidNote: '아래에 Android 설치 단계와 안내 영상이 있습니다',
    opensInBrowser: '(브라우저에서 열림)',
  },
} satisfies MessageTree
